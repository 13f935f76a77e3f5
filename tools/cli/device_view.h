#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "discovery/local_adapters.h"
#include "protocol/device_record.h"
#include "protocol/device_view.h"

namespace quillmere::cli {

// A discovered device as the command line's table shows it: texts decoded to UTF-8
// (not yet escaped for a terminal), addresses as dotted quads.
struct DeviceView {
    std::string ip;
    std::string mac;
    std::string name;
    std::string product;
    std::string adapter; // answeredOnText: the adapters it answered on, "" when unknown
};

DeviceView makeDeviceView(const DeviceRecord& record, const std::vector<LocalAdapter>& adapters = {});
DeviceView makeDeviceView(const quillmere::DeviceView& device, const std::vector<LocalAdapter>& adapters = {});

// The device with that MAC, or null.
const DeviceRecord* findDevice(const std::vector<DeviceRecord>& devices, const MacAddress& mac);

} // namespace quillmere::cli
