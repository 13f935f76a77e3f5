#include "presentation/nothing_found_hint.h"

#include <algorithm>

#include "discovery/local_adapters.h"
#include "discovery/worker.h"
#include "platform/socket.h"
#ifdef _WIN32
#include "platform/program_path.h"
#endif

namespace quillmere {

namespace {

// Where the rules start after each firewall's name, so that they line up.
constexpr std::size_t RuleColumn = 10;

#ifdef _WIN32
constexpr char RulesIntroduction[] = "In a Command Prompt opened as administrator, for good:";
// The rule covers the profiles Windows trusts; a direct cable often is neither.
constexpr char RulesAfterword[] =
    "\nA network that Windows calls Public (a laptop cabled straight to a device is often one) needs profile=any.";
#else
constexpr char RulesIntroduction[] = "As root, for good:";
constexpr char RulesAfterword[] = "";
#endif

} // namespace

#ifdef _WIN32
std::vector<FirewallRule> firewallRules(std::uint16_t replyPort)
{
    // Windows Defender Firewall, for this program alone.
    const std::string localPort = replyPort != 0 ? " localport=" + std::to_string(replyPort) : "";
    return {
        {"netsh",
         "netsh advfirewall firewall add rule name=\"Quillmere device replies\" dir=in action=allow protocol=UDP "
         "remoteport=2362"
             + localPort + " program=\"" + platform::programPath() + "\" profile=domain,private",
         ""},
    };
}
#else
std::vector<FirewallRule> firewallRules(std::uint16_t replyPort)
{
    if (replyPort != 0) {
        // firewalld's services and rich rules match the source port or the
        // destination port, never both: a direct rule does.
        const std::string port = std::to_string(replyPort);
        return {
            {"firewalld",
             "firewall-cmd --permanent --direct --add-rule ipv4 filter INPUT 0 -p udp --sport 2362 --dport " + port
                 + " -j ACCEPT && firewall-cmd --reload",
             ""},
            {"ufw", "ufw allow proto udp from any port 2362 to any port " + port, ""},
            {"nftables", "udp sport 2362 udp dport " + port + " accept", "in the input chain of /etc/nftables.conf"},
        };
    }
    // firewalld and ufw through the definitions the package installs; a rule
    // added with nft alone is gone at the next boot.
    return {
        {"firewalld", "firewall-cmd --permanent --add-service=quillmere && firewall-cmd --reload", ""},
        {"ufw", "ufw allow from any app Quillmere", ""},
        {"nftables", "udp sport 2362 accept", "in the input chain of /etc/nftables.conf"},
    };
}
#endif

std::string discoveryRouteText()
{
    const DiscoverySend send = lastDiscoverySend();
    if (send.error != 0)
        return "The discovery request could not be sent: " + platform::socketErrorText(send.error) + ".";
    if (send.adapter != 0)
        return "The discovery request left through " + adapterText(send.adapter) + ".";
    return "No adapter with a cable in was found; the discovery request went to the system's default interface.";
}

std::string nothingFoundAdvice(const std::string& otherAdapterAdvice, const std::string& slowLinkAdvice)
{
    const DiscoverySend send = lastDiscoverySend();
    std::string hint;

    std::string others;
    for (const LocalAdapter& adapter : localAdapters())
        if (adapter.address != send.adapter)
            others += (others.empty() ? "" : ", ") + adapterText(adapter);
    if (!others.empty())
        hint += "Other adapters: " + others + "; " + otherAdapterAdvice + "\n";

    hint += "On a slow link (a Wi-Fi bridge, a tunnel) the replies may come after the search has ended; "
            + slowLinkAdvice + "\n";

    // Replies come by unicast from the device's address, which a stateful
    // firewall does not link to the multicast request.
    hint += replyPort() == 0 ? std::string("Devices answer from UDP port 2362")
                             : "Devices answer from UDP port 2362 to port " + std::to_string(replyPort())
                                   + " (the ReplyPort setting)";
    hint += std::string("; a firewall must let that in. ") + RulesIntroduction;
    for (const FirewallRule& rule : firewallRules(replyPort()))
        hint += "\n  " + rule.firewall + ": "
                + std::string(RuleColumn - std::min(RuleColumn, rule.firewall.size()), ' ') + rule.rule
                + (rule.where.empty() ? "" : "  (" + rule.where + ")");
    return hint + RulesAfterword;
}

std::string nothingFoundHint(const std::string& otherAdapterAdvice, const std::string& slowLinkAdvice)
{
    return discoveryRouteText() + "\n" + nothingFoundAdvice(otherAdapterAdvice, slowLinkAdvice);
}

} // namespace quillmere
