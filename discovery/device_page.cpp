/*
 * Builds a device's http URL from its network-order address, adding no port.
 */
#include "discovery/device_page.h"

#include "platform/ipv4.h"

namespace quillmere {

std::string devicePageUrl(std::uint32_t address)
{
    return "http://" + platform::dottedQuadFromNetworkOrder(address);
}

} // namespace quillmere
