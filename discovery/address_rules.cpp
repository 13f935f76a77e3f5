/*
 * Checks proposed network settings against a fixed run of rules and collects a message for each
 * one broken. The values are turned to host order first, so that shifts and masks act on the
 * leading bytes of the dotted quad. The mask is judged in every case, but the address, gateway and
 * in-use rules apply only to a nonzero address. Problems are gathered in rule order, and the hard
 * ones are then put in front.
 */
#include "discovery/address_rules.h"

#include <algorithm>

#include "platform/ipv4.h"
#include "platform/socket.h"
#include "protocol/mac_address.h"

namespace quillmere {

namespace {

// The rules reason in host order; their messages show dotted quads.
constexpr auto quad = platform::dottedQuadFromHostOrder;

} // namespace

bool isContiguousMask(std::uint32_t mask)
{
    const std::uint32_t hostBits = ~platform::toHostOrder(mask);
    return (hostBits & (hostBits + 1)) == 0;
}

std::vector<AddressProblem> addressProblems(const NetConfigSettings& settings, std::span<const DeviceRecord> listed)
{
    std::vector<AddressProblem> problems;
    const auto add = [&](AddressRule rule, RuleSeverity severity, std::string message, MacAddress holder = {}) {
        problems.push_back({rule, severity, std::move(message), holder});
    };
    const std::uint32_t address = platform::toHostOrder(settings.ipAddress);
    const std::uint32_t mask = platform::toHostOrder(settings.subnetMask);
    const std::uint32_t gateway = platform::toHostOrder(settings.gateway);
    const std::uint32_t network = address & mask;
    const std::uint32_t broadcast = network | ~mask;

    if (!isContiguousMask(settings.subnetMask))
        add(AddressRule::MaskNotContiguous, RuleSeverity::Hard,
            "The subnet mask " + quad(mask) + " has gaps: its one bits must come first, as in 255.255.255.0.");
    // 0.0.0.0 leaves the device without an address; that is a choice, not a mistake.
    if (address != 0) {
        if ((address >> 24) == 0)
            add(AddressRule::AddressInZeroNetwork, RuleSeverity::Hard,
                "The address " + quad(address) + " is in 0.0.0.0/8, which no device can use.");
        if ((address >> 28) == 0xE)
            add(AddressRule::AddressMulticast, RuleSeverity::Hard,
                "The address " + quad(address) + " is a multicast address (224.0.0.0 to 239.255.255.255).");
        if (address == 0xFFFFFFFFu)
            add(AddressRule::AddressLimitedBroadcast, RuleSeverity::Hard,
                "The address 255.255.255.255 is the broadcast address of every network.");
        // A /31 (point-to-point) and a /32 have no network or broadcast address of their own.
        const bool hasHostPart = isContiguousMask(settings.subnetMask) && (~mask >> 1) != 0;
        if (hasHostPart && address != 0xFFFFFFFFu && address == network)
            add(AddressRule::AddressIsNetwork, RuleSeverity::Hard,
                "The address " + quad(address) + " is the network address of the subnet " + quad(network) + " mask "
                    + quad(mask) + ".");
        if (hasHostPart && address != 0xFFFFFFFFu && address == broadcast)
            add(AddressRule::AddressIsBroadcast, RuleSeverity::Hard,
                "The address " + quad(address) + " is the broadcast address of the subnet " + quad(network) + " mask "
                    + quad(mask) + ".");
        if (gateway == address)
            add(AddressRule::GatewayIsAddress, RuleSeverity::Hard,
                "The gateway " + quad(gateway) + " is the device's own address.");
        if (gateway != 0 && gateway != address && (gateway & mask) != network)
            add(AddressRule::GatewayOutsideSubnet, RuleSeverity::Soft,
                "The gateway " + quad(gateway) + " is outside the subnet " + quad(network) + " mask " + quad(mask)
                    + " of the address " + quad(address) + ".");
        // Both sides are in network order here, so nothing is converted. Skipping the device's own
        // MAC lets it keep its present address without a conflict.
        const auto holder = std::find_if(listed.begin(), listed.end(), [&](const DeviceRecord& device) {
            return device.ipAddress == settings.ipAddress && device.mac != settings.mac;
        });
        if (holder != listed.end()) {
            add(AddressRule::AddressInUse, RuleSeverity::Soft,
                "The address " + quad(address) + " is already used by the device " + macText(holder->mac) + ".",
                holder->mac);
        }
    }
    // The stable form keeps the order of addition within each group, which callers rely on when
    // they show the first problem.
    std::stable_partition(problems.begin(), problems.end(), [](const AddressProblem& p) { return p.hard(); });
    return problems;
}

} // namespace quillmere
