#include "tools/cli/device_view.h"

#include <algorithm>

#include "discovery/device_text.h"
#include "platform/socket.h"

namespace quillmere::cli {

std::string macString(const MacAddress& mac)
{
    char buffer[MacTextSize];
    return macText(mac, buffer);
}

std::string addressString(std::uint32_t address)
{
    char buffer[16];
    return platform::formatDottedQuad(address, buffer);
}

DeviceView makeDeviceView(const DeviceRecord& record)
{
    DeviceView view;
    view.ip = addressString(record.ipAddress);
    view.mac = macString(record.mac);
    view.name = decodeDeviceField(record.name, TextFieldSize);
    const char* product = productName(record);
    view.product = product ? decodeDeviceField(product, TextFieldSize) : std::string();
    return view;
}

const DeviceRecord* findDevice(const std::vector<DeviceRecord>& devices, const MacAddress& mac)
{
    const auto found =
        std::find_if(devices.begin(), devices.end(), [&](const DeviceRecord& d) { return d.mac == mac; });
    return found == devices.end() ? nullptr : &*found;
}

} // namespace quillmere::cli
