/*
 * Sets the interface for outgoing multicast requests and finds which adapter leads to a device,
 * checking the device table's record against the adapters present now.
 */
#include "discovery/exchange_route.h"

#include <algorithm>

#include "discovery/device_table.h"
#include "discovery/local_adapters.h"
#include "platform/ipv4.h"

namespace quillmere {

void aimRequestsAt(platform::DatagramSocket& socket, std::uint32_t adapter)
{
    if (discoveryAdapter())
        return;
    // Failing here leaves the previous interface; a send that then fails is reported.
    socket.setMulticastInterface(adapter);
}

std::uint32_t routeToDevice(const MacAddress& mac)
{
    const std::uint32_t receivedOn = deviceTable().adapterOf(mac);
    if (receivedOn == 0)
        return 0;
    const auto adapters = localAdapters();
    // The table keeps network order while LocalAdapter holds host order, so the comparison needs
    // the conversion; the caller gets the unconverted value back.
    const std::uint32_t hostOrder = platform::toHostOrder(receivedOn);
    const bool own = std::any_of(adapters.begin(), adapters.end(),
                                 [&](const LocalAdapter& adapter) { return adapter.address == hostOrder; });
    return own ? receivedOn : 0;
}

} // namespace quillmere
