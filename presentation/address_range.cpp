/*
 * Works out a whole range of addresses before it is carried out, then keeps count of the progress.
 * planRange moves one cursor upward through the subnet in host byte order, where adding one gives
 * the next address, and converts back to network order for each entry. In RangeRun, next() looks
 * without moving and finished() moves on, so the two calls alternate.
 */
#include "presentation/address_range.h"

#include <algorithm>

#include "discovery/address_rules.h"
#include "platform/ipv4.h"

namespace quillmere {

namespace {

bool heldByAnother(std::uint32_t address, const MacAddress& mac, std::span<const DeviceRecord> listed)
{
    return std::any_of(listed.begin(), listed.end(),
                       [&](const DeviceRecord& device) { return device.ipAddress == address && device.mac != mac; });
}

} // namespace

RangePlan planRange(std::span<const DeviceRecord> devices, const RangeRequest& request,
                    std::span<const DeviceRecord> listed)
{
    RangePlan plan;
    const NetConfigSettings first{request.start, request.subnetMask, request.gateway, {}};
    const auto problems = addressProblems(first);
    if (request.start == 0) {
        plan.refusal = "The start address 0.0.0.0 is no address.";
        return plan;
    }
    if (!problems.empty() && problems.front().hard() && problems.front().rule != AddressRule::AddressIsNetwork) {
        plan.refusal = problems.front().message;
        return plan;
    }
    const std::uint32_t mask = platform::toHostOrder(request.subnetMask);
    const std::uint32_t network = platform::toHostOrder(request.start) & mask;
    const std::uint32_t broadcast = network | ~mask;
    // A /31 or /32 has no network or broadcast address to leave out.
    const bool hasHostPart = (~mask >> 1) != 0;
    std::uint64_t next = platform::toHostOrder(request.start);
    for (const DeviceRecord& device : devices) {
        const auto usable = [&](std::uint64_t candidate) {
            const auto address = static_cast<std::uint32_t>(candidate);
            if (hasHostPart && (address == network || address == broadcast))
                return false;
            // An address held by a device that is itself due to move still counts as taken, since
            // `listed` shows the present state. The gateway's address is skipped as well.
            return !heldByAnother(platform::toNetworkOrder(address), device.mac, listed)
                   && platform::toNetworkOrder(address) != request.gateway;
        };
        while (next <= broadcast && !usable(next))
            ++next;
        if (next > broadcast) {
            // Entries made for earlier devices are dropped, so a refused plan is empty, not
            // partial.
            plan.entries.clear();
            plan.refusal = "The range leaves the subnet " + platform::dottedQuadFromHostOrder(network) + " mask "
                           + platform::dottedQuadFromHostOrder(mask) + ": " + std::to_string(devices.size())
                           + " devices need more free addresses after "
                           + platform::dottedQuadFromNetworkOrder(request.start) + ".";
            return plan;
        }
        const auto address = platform::toNetworkOrder(static_cast<std::uint32_t>(next++));
        plan.entries.push_back({device, {address, request.subnetMask, request.gateway, device.mac}});
    }
    return plan;
}

const RangeEntry* RangeRun::next() const
{
    if (cancelled_ || done_ >= plan_.entries.size())
        return nullptr;
    return &plan_.entries[done_];
}

void RangeRun::finished(bool succeeded)
{
    // A call after the last device changes nothing, which keeps done_ from passing size().
    if (done_ >= plan_.entries.size())
        return;
    ++done_;
    succeeded_ += succeeded ? 1 : 0;
}

} // namespace quillmere
