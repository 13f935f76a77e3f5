#pragma once

#include <vector>

#include "protocol/device_record.h"

namespace quillmere::cli {

// The device with that MAC among discovered records, or null.
const DeviceRecord* findDevice(const std::vector<DeviceRecord>& devices, const MacAddress& mac);

} // namespace quillmere::cli
