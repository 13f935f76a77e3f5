/*
 * Lists the local IPv4 addresses Windows reports for adapters that are up and not loopback. The
 * adapter list is fetched whole into one byte buffer, then walked adapter by adapter and address
 * by address, so an adapter with two addresses yields two entries with the same name. A failed
 * fetch gives an empty result.
 */
#include "platform/adapters.h"

#include <vector>

#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>

#include "platform/ipv4.h"
#include "platform/wide_text.h"

namespace quillmere::platform {

namespace {

// The adapters' list, asked again with the size the system asks for while the
// list grows between the two calls.
std::vector<unsigned char> adapterList()
{
    constexpr ULONG Flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
    ULONG size = 16 * 1024;
    for (int attempt = 0; attempt < 4; ++attempt) {
        // Each attempt allocates afresh because a call that overflows has put the size it needs
        // into `size`.
        std::vector<unsigned char> buffer(size);
        const ULONG result = ::GetAdaptersAddresses(AF_INET, Flags, nullptr,
                                                    reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
        if (result == ERROR_SUCCESS)
            return buffer;
        if (result != ERROR_BUFFER_OVERFLOW)
            return {};
    }
    return {};
}

} // namespace

std::vector<AdapterAddress> carryingAdapterAddresses()
{
    std::vector<AdapterAddress> adapters;
    // The entries, names and socket addresses are linked by pointers into this buffer, so it has
    // to outlive the loops below.
    std::vector<unsigned char> list = adapterList();
    if (list.empty())
        return adapters;
    for (auto* adapter = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(list.data()); adapter; adapter = adapter->Next) {
        // Only an adapter that is operational has carrier; loopback carries nothing out.
        if (adapter->OperStatus != IfOperStatusUp || adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK)
            continue;
        const std::string name = adapter->FriendlyName ? utf8Text(adapter->FriendlyName) : std::string();
        for (auto* unicast = adapter->FirstUnicastAddress; unicast; unicast = unicast->Next) {
            const sockaddr* address = unicast->Address.lpSockaddr;
            if (!address || address->sa_family != AF_INET)
                continue;
            // Above 32 the shift count in hostOrderMaskOfPrefix would wrap around; 24 gives
            // 255.255.255.0.
            const unsigned bits = unicast->OnLinkPrefixLength > 32 ? 32 : unicast->OnLinkPrefixLength;
            const std::uint32_t mask = toNetworkOrder(hostOrderMaskOfPrefix(bits));
            adapters.push_back({reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr, mask, name});
        }
    }
    return adapters;
}

} // namespace quillmere::platform
