/*
 * Builds the advice shown after an empty discovery from the last send's recorded outcome and a
 * fresh adapter listing. The first line depends on that outcome, the line on other adapters
 * appears only when there are some, and the firewall advice is always added.
 */
#include "discovery/nothing_found_hint.h"

#include "discovery/local_adapters.h"
#include "discovery/worker.h"
#include "platform/socket.h"

namespace quillmere {

std::string nothingFoundHint(const std::string& otherAdapterAdvice)
{
    const DiscoverySend send = lastDiscoverySend();
    std::string hint;
    // The error is tested first, so a failed send is not described as having left through its
    // adapter.
    if (send.error != 0)
        hint = "The discovery request could not be sent: " + platform::socketErrorText(send.error) + ".\n";
    else if (send.adapter != 0)
        hint = "The discovery request left through " + adapterText(send.adapter) + ".\n";
    else
        hint = "No adapter with a cable in was found; the discovery request went to the system's default "
               "interface.\n";

    std::string others;
    // When send.adapter is 0, no listed address equals it, and every adapter present now is named
    // as an alternative.
    for (const LocalAdapter& adapter : localAdapters())
        if (adapter.address != send.adapter)
            others += (others.empty() ? "" : ", ") + adapterText(adapter);
    if (!others.empty())
        hint += "Other adapters: " + others + "; " + otherAdapterAdvice + "\n";

    // Replies come by unicast from the device's address, which a stateful
    // firewall does not link to the multicast request.
    hint += "Devices answer from UDP port 2362; a firewall must let that in, for example:\n"
            "  nftables:  nft add rule inet filter input udp sport 2362 accept\n"
            "  firewalld: firewall-cmd --add-source-port=2362/udp\n"
            "  ufw:       ufw allow proto udp from any port 2362";
    return hint;
}

} // namespace quillmere
