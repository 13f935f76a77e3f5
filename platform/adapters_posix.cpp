#include "platform/adapters.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace quillmere::platform {

std::vector<AdapterAddress> carryingAdapterAddresses()
{
    std::vector<AdapterAddress> adapters;
    ifaddrs* interfaces = nullptr;
    if (::getifaddrs(&interfaces) != 0)
        return adapters;
    // An interface that is up but not running has no carrier (a cable out, an
    // idle bridge): nothing sent through it reaches anyone.
    constexpr unsigned int Usable = IFF_UP | IFF_RUNNING;
    for (const ifaddrs* entry = interfaces; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        if ((entry->ifa_flags & Usable) != Usable || (entry->ifa_flags & IFF_LOOPBACK) != 0)
            continue;
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        const auto* mask = reinterpret_cast<const sockaddr_in*>(entry->ifa_netmask);
        adapters.push_back({address->sin_addr.s_addr, mask && mask->sin_family == AF_INET ? mask->sin_addr.s_addr : 0,
                            entry->ifa_name ? entry->ifa_name : ""});
    }
    ::freeifaddrs(interfaces);
    return adapters;
}

} // namespace quillmere::platform
