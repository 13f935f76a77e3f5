#pragma once

#include <ostream>
#include <span>
#include <string>

#include <nlohmann/json.hpp>

#include "protocol/device_record.h"
#include "protocol/device_view.h"

namespace quillmere {

// One device as every program of ours writes it in JSON, under the keys ip,
// mac, name, product, productCode, auxCode, auxText, productText, subnetMask
// and gateway (addresses as dotted quads, texts as UTF-8). These names are
// what scripts read: keep them stable.
nlohmann::ordered_json deviceJson(const DeviceRecord& record);

// One array of deviceJson objects, in the order given.
nlohmann::ordered_json deviceListJson(std::span<const DeviceRecord> devices);

// The same text as jsonText(deviceListJson(...)) of these devices, written
// device by device without building the list: a listing of any size needs
// only one device's text at a time.
void writeDeviceListJson(std::ostream& out, std::span<const DeviceView> devices);

// JSON as our programs write it: indented, one value and a newline, in ASCII
// only. Every other character, a device's control characters and
// bidirectional controls among them, is a \u escape, so the text reaches no
// terminal raw and still reads back exactly as the device sent it.
std::string jsonText(const nlohmann::ordered_json& value);

} // namespace quillmere
