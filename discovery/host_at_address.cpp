/*
 * Decides whether an address about to be given to a device is already in use by a host that is not
 * listed. Cheap checks come first and end the matter without traffic; then the address and up to
 * two unlisted neighbours are tried over TCP in parallel. The neighbours act as a control: an
 * answer at the target counts only if at least one of them stays silent, or if there was none to
 * ask.
 */
#include "discovery/host_at_address.h"

#include <algorithm>
#include <thread>
#include <vector>

#include "discovery/local_adapters.h"
#include "platform/ipv4.h"
#include "platform/socket.h"
#include "protocol/message.h"
#include "protocol/timing.h"

namespace quillmere {

bool onLocalSubnet(std::uint32_t address)
{
    const std::uint32_t host = platform::toHostOrder(address);
    const auto adapters = localAdapters();
    return std::any_of(adapters.begin(), adapters.end(), [host](const LocalAdapter& adapter) {
        // A zero mask would make both sides 0 and so match every address, hence its exclusion.
        return adapter.mask != 0 && (adapter.address & adapter.mask) == (host & adapter.mask);
    });
}

bool hostAnswersAt(std::uint32_t address, std::chrono::milliseconds limit)
{
    platform::Socket socket = platform::createTcpSocket();
    if (!socket.valid())
        return false;
    if (const auto adapter = discoveryAdapter(); adapter && platform::bindTo(socket, *adapter, 0) != 0)
        return false;
    if (platform::connectTo(socket, address, WebPort, limit) == 0)
        return true;
    // A refusal also comes from a live host, one with nothing listening on the port. The error is
    // read before the socket's destructor runs, which could overwrite it.
    return platform::connectionRefused(platform::lastSocketError());
}

std::optional<AddressProblem> hostAtAddress(const NetConfigSettings& settings, std::uint32_t currentAddress,
                                            std::span<const DeviceRecord> listed)
{
    const auto listedHas = [&listed](std::uint32_t address) {
        return std::any_of(listed.begin(), listed.end(),
                           [address](const DeviceRecord& device) { return device.ipAddress == address; });
    };
    const std::uint32_t address = settings.ipAddress;
    if (address == 0 || address == currentAddress || listedHas(address) || !onLocalSubnet(address))
        return std::nullopt;
    // The nearest unlisted addresses of the subnet on either side, asked at
    // the same time: where they answer too, the network answers at every
    // address (a router doing proxy ARP, a range routed to one machine) and
    // an answer tells nothing. A listed device answers at its own address, as it should.
    const std::uint32_t host = platform::toHostOrder(address);
    const std::uint32_t mask = platform::toHostOrder(settings.subnetMask);
    const auto usable = [&](std::uint32_t candidate) {
        const bool inSubnet =
            (candidate & mask) == (host & mask) && (candidate & ~mask) != 0 && (candidate & ~mask) != ~mask;
        return inSubnet && !listedHas(platform::toNetworkOrder(candidate))
               && platform::toNetworkOrder(candidate) != currentAddress;
    };
    // Close enough to share the target's fate on the wire, few enough to ask at once.
    constexpr std::uint32_t Farthest = 16;
    std::vector<std::uint32_t> neighbours;
    for (const bool below : {true, false}) {
        for (std::uint32_t distance = 1; distance <= Farthest; ++distance) {
            const std::uint32_t candidate = below ? host - distance : host + distance;
            if (usable(candidate)) {
                neighbours.push_back(candidate);
                break;
            }
        }
    }
    // Chars, not vector<bool>: each thread writes its own element, whereas packed bits would share
    // a byte and race.
    std::vector<char> neighbourAnswers(neighbours.size(), 0);
    std::vector<std::thread> checks;
    for (std::size_t i = 0; i < neighbours.size(); ++i)
        checks.emplace_back([&, i] {
            neighbourAnswers[i] = hostAnswersAt(platform::toNetworkOrder(neighbours[i]), timing().hostCheckLimit);
        });
    // Runs on the calling thread while the neighbours are checked, so the whole wait is about one
    // limit instead of three. The joins must come before neighbourAnswers is read.
    const bool answers = hostAnswersAt(address, timing().hostCheckLimit);
    for (std::thread& check : checks)
        check.join();
    // all_of is true for an empty range; without the first test, a target with no usable neighbour
    // would never be reported.
    const bool everyAddressAnswers =
        !neighbours.empty() && std::all_of(neighbourAnswers.begin(), neighbourAnswers.end(), [](char a) { return a; });
    if (!answers || everyAddressAnswers)
        return std::nullopt;
    return AddressProblem{AddressRule::AddressAnswers,
                          RuleSeverity::Soft,
                          "The address " + platform::dottedQuadFromNetworkOrder(address)
                              + " already answers: a host that is not a listed device uses it.",
                          {}};
}

} // namespace quillmere
