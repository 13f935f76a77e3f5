/*
 * Searches the records in order; the pointer returned leads into the caller's vector and lasts
 * only while that is unchanged.
 */
#include "tools/cli/device_lookup.h"

#include <algorithm>

namespace quillmere::cli {

const DeviceRecord* findDevice(const std::vector<DeviceRecord>& devices, const MacAddress& mac)
{
    const auto found =
        std::find_if(devices.begin(), devices.end(), [&](const DeviceRecord& d) { return d.mac == mac; });
    return found == devices.end() ? nullptr : &*found;
}

} // namespace quillmere::cli
