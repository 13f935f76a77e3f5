#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quillmere {

// What a program does on a slow link when it has no wait of its own to offer:
// the next search, finding the late replies, waits longer by itself.
inline constexpr char LateRepliesAdvice[] =
    "search again: a search that finds the late replies of the one before waits three times as long.";

// One firewall's rule that lets the devices' replies in and stays across its
// reloads and restarts.
struct FirewallRule {
    std::string firewall;
    std::string rule;  // a command, or a line for the file `where` names
    std::string where; // empty for a command
};

// The rules the hint gives, in its order: for replies from port 2362 to any
// local port, or, with a fixed reply port (the ReplyPort setting), only to
// that one. The README, the troubleshooting page and the manual pages give
// the same ones, which a test checks. On Windows, Windows Defender
// Firewall's rule for the running program alone, as the README for Windows
// gives it.
std::vector<FirewallRule> firewallRules(std::uint16_t replyPort = 0);

// Where the last discovery's request went, or why it could not go (no
// adapter with a cable in is said here), as one sentence.
std::string discoveryRouteText();

// What follows discoveryRouteText in the hint, in lines: the other adapters
// there are, that a slow link may answer after the search has ended, and the
// firewall rules that let the replies in. `otherAdapterAdvice` says how the
// program at hand picks another adapter; it follows the list of the others.
// `slowLinkAdvice` says how it waits longer.
std::string nothingFoundAdvice(const std::string& otherAdapterAdvice,
                               const std::string& slowLinkAdvice = LateRepliesAdvice);

// Why the last discovery may have found nothing, in lines a user can act on:
// discoveryRouteText, then nothingFoundAdvice.
std::string nothingFoundHint(const std::string& otherAdapterAdvice,
                             const std::string& slowLinkAdvice = LateRepliesAdvice);

} // namespace quillmere
