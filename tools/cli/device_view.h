#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/device_record.h"

namespace quillmere::cli {

// A discovered device as the command line's table shows it: texts decoded to UTF-8
// (not yet escaped for a terminal), addresses as dotted quads.
struct DeviceView {
    std::string ip;
    std::string mac;
    std::string name;
    std::string product;
};

DeviceView makeDeviceView(const DeviceRecord& record);

// The device with that MAC, or null.
const DeviceRecord* findDevice(const std::vector<DeviceRecord>& devices, const MacAddress& mac);

} // namespace quillmere::cli
