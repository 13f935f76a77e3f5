/*
 * Turns a discovered device into display strings, and finds a record by its MAC. Records go
 * through viewOf first, so both forms share one conversion.
 */
#include "tools/cli/device_view.h"

#include <algorithm>

#include "platform/ipv4.h"
#include "presentation/device_text.h"

namespace quillmere::cli {

DeviceView makeDeviceView(const DeviceRecord& record, const std::vector<LocalAdapter>& adapters)
{
    return makeDeviceView(viewOf(record), adapters);
}

// Two types share a name here: the plain DeviceView is this namespace's set of strings, the
// qualified one the protocol's view of a device.
DeviceView makeDeviceView(const quillmere::DeviceView& device, const std::vector<LocalAdapter>& adapters)
{
    DeviceView view;
    view.ip = platform::dottedQuadFromNetworkOrder(device.ipAddress);
    view.mac = macText(device.mac);
    view.name = deviceTextUtf8(device.name);
    view.product = deviceTextUtf8(productName(device));
    view.adapter = answeredOnText(device.receivedOn, device.alsoReceivedOn, adapters);
    return view;
}

// The first match wins, and the pointer leads into `devices`.
const DeviceRecord* findDevice(const std::vector<DeviceRecord>& devices, const MacAddress& mac)
{
    const auto found =
        std::find_if(devices.begin(), devices.end(), [&](const DeviceRecord& d) { return d.mac == mac; });
    return found == devices.end() ? nullptr : &*found;
}

} // namespace quillmere::cli
