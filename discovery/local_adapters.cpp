/*
 * Lists the host's adapters, formats them for display and keeps the process-wide choice of where
 * discovery goes. The choice lives in two atomics that give three states: one adapter, all
 * adapters, or neither, which means automatic. discoveryTargets() turns that state into the
 * addresses a cycle sends from. Listings are in host order but the chosen address is in network
 * order, so values crossing between them are converted.
 */
#include "discovery/local_adapters.h"

#include <algorithm>
#include <atomic>

#include <utility>

#include "platform/adapters.h"
#include "platform/ipv4.h"
#include "platform/socket.h"
#include "protocol/message.h"

namespace quillmere {

namespace {

// Network byte order; 0 stands for none, which 0.0.0.0 also means.
std::atomic<std::uint32_t> chosenAdapter{0};
// Counts only while chosenAdapter is 0, since discoveryTargets() looks at a chosen adapter first.
std::atomic<bool> allChosen{false};

} // namespace

std::vector<LocalAdapter> localAdapters()
{
    std::vector<LocalAdapter> adapters;
    if (platform::startSocketLibrary() != 0)
        return adapters;
    for (platform::AdapterAddress& adapter : platform::carryingAdapterAddresses())
        adapters.push_back(
            {platform::toHostOrder(adapter.address), platform::toHostOrder(adapter.mask), std::move(adapter.name)});
    return adapters;
}

int localAddressCount()
{
    return static_cast<int>(localAdapters().size());
}

std::uint32_t localAddressAt(int index)
{
    const auto adapters = localAdapters();
    // The negative test comes first, as the cast would turn -1 into a huge index. The list is
    // taken anew here, so an index from an earlier count may be out of range by now.
    if (index < 0 || static_cast<std::size_t>(index) >= adapters.size())
        return 0;
    return adapters[static_cast<std::size_t>(index)].address;
}

std::string localAdapterNameAt(int index)
{
    auto adapters = localAdapters();
    if (index < 0 || static_cast<std::size_t>(index) >= adapters.size())
        return {};
    return std::move(adapters[static_cast<std::size_t>(index)].name);
}

std::string adapterText(const LocalAdapter& adapter)
{
    std::string shown = platform::dottedQuadFromHostOrder(adapter.address);
    if (!adapter.name.empty())
        shown += " (" + adapter.name + ")";
    return shown;
}

std::string adapterText(std::uint32_t address)
{
    return adapterText(address, localAdapters());
}

std::string adapterText(std::uint32_t address, const std::vector<LocalAdapter>& known)
{
    for (const LocalAdapter& adapter : known)
        if (adapter.address == address)
            return adapterText(adapter);
    // With an empty name, the other overload leaves out the parentheses and shows just the
    // address.
    return adapterText(LocalAdapter{address, 0, {}});
}

std::string answeredOnText(std::uint32_t receivedOn, std::uint32_t alsoReceivedOn,
                           const std::vector<LocalAdapter>& adapters)
{
    const auto shown = [&](std::uint32_t address) { return adapterText(platform::toHostOrder(address), adapters); };
    if (receivedOn == 0)
        return {};
    std::string text = shown(receivedOn);
    if (alsoReceivedOn != 0)
        text += ", " + shown(alsoReceivedOn);
    return text;
}

std::uint32_t automaticAdapter()
{
    const auto adapters = localAdapters();
    if (adapters.empty())
        return 0;
    // A single adapter needs no route lookup. With several, the routed source address counts only
    // if it is in the listing, so a route through loopback, for instance, falls back to the first
    // adapter.
    if (adapters.size() > 1) {
        const std::uint32_t group = *platform::networkOrderFromDottedQuad(DiscoveryGroup);
        const std::uint32_t routed = platform::toHostOrder(platform::routedSourceAddress(group, DiscoveryPort));
        const bool usable = std::any_of(adapters.begin(), adapters.end(),
                                        [routed](const LocalAdapter& adapter) { return adapter.address == routed; });
        if (routed != 0 && usable)
            return routed;
    }
    return adapters.front().address;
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
    // Each setter clears the other choice before storing its own, so one setter at a time never
    // leaves both set. Passing 0 here clears both and returns discovery to automatic.
    allChosen.store(false);
    chosenAdapter.store(address);
}

bool allAdaptersChosen()
{
    return allChosen.load();
}

void chooseAllAdapters()
{
    chosenAdapter.store(0);
    allChosen.store(true);
}

std::vector<std::uint32_t> discoveryTargets()
{
    if (const auto chosen = discoveryAdapter())
        return {platform::toHostOrder(*chosen)};
    if (!allAdaptersChosen())
        return {automaticAdapter()};
    std::vector<std::uint32_t> targets;
    for (const LocalAdapter& adapter : localAdapters())
        targets.push_back(adapter.address);
    // Keeps the result non-empty, so that a cycle still sends one request when no adapter is
    // listed.
    if (targets.empty())
        targets.push_back(0);
    return targets;
}

} // namespace quillmere
