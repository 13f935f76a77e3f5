#include "discovery/local_adapters.h"

#include <atomic>
#include <vector>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include "platform/socket.h"

namespace quillmere {

namespace {

// Network byte order; 0 stands for none, which 0.0.0.0 also means.
std::atomic<std::uint32_t> chosenAdapter{0};

// The addresses of the interfaces that are up, loopback left out, in the
// order the system lists them; empty when anything fails.
std::vector<std::uint32_t> hostAddresses()
{
    std::vector<std::uint32_t> addresses;
    if (platform::startSocketLibrary() != 0)
        return addresses;
    ifaddrs* interfaces = nullptr;
    if (::getifaddrs(&interfaces) != 0)
        return addresses;
    for (const ifaddrs* entry = interfaces; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        if ((entry->ifa_flags & IFF_UP) == 0 || (entry->ifa_flags & IFF_LOOPBACK) != 0)
            continue;
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        addresses.push_back(ntohl(address->sin_addr.s_addr));
    }
    ::freeifaddrs(interfaces);
    return addresses;
}

} // namespace

int localAddressCount()
{
    return static_cast<int>(hostAddresses().size());
}

std::uint32_t localAddressAt(int index)
{
    const auto addresses = hostAddresses();
    if (index < 0 || static_cast<std::size_t>(index) >= addresses.size())
        return 0;
    return addresses[static_cast<std::size_t>(index)];
}

std::optional<std::uint32_t> discoveryAdapter()
{
    const std::uint32_t address = chosenAdapter.load();
    if (address == 0)
        return std::nullopt;
    return address;
}

void setDiscoveryAdapter(std::uint32_t address)
{
    chosenAdapter.store(htonl(address));
}

} // namespace quillmere
