#include "tools/cli/device_view.h"

#include <algorithm>

#include "discovery/device_text.h"
#include "platform/ipv4.h"

namespace quillmere::cli {

DeviceView makeDeviceView(const DeviceRecord& record, const std::vector<LocalAdapter>& adapters)
{
    DeviceView view;
    view.ip = platform::dottedQuadFromNetworkOrder(record.ipAddress);
    view.mac = macText(record.mac);
    view.name = decodeDeviceField(record.name, TextFieldSize);
    const char* product = productName(record);
    view.product = product ? decodeDeviceField(product, TextFieldSize) : std::string();
    view.adapter = answeredOnText(record.receivedOn, record.alsoReceivedOn, adapters);
    return view;
}

const DeviceRecord* findDevice(const std::vector<DeviceRecord>& devices, const MacAddress& mac)
{
    const auto found =
        std::find_if(devices.begin(), devices.end(), [&](const DeviceRecord& d) { return d.mac == mac; });
    return found == devices.end() ? nullptr : &*found;
}

} // namespace quillmere::cli
