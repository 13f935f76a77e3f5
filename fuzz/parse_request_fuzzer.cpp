// Feeds arbitrary datagrams to the simulator's request parser, as anyone on
// the network can, and traps on any broken promise of its results; a request
// it accepts must be one the program's own builders could have written.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <variant>

#include "fuzz/fuzz_support.h"
#include "tools/devsim/request_parser.h"

namespace {

using namespace quillmere;
using fuzz::require;

// The payload a request of its type needs before its password, and where its
// MAC lies in it.
std::size_t fixedPart(std::uint16_t type)
{
    return type == NetConfigRequest ? 19 : type == RebootRequest ? 7 : 6;
}

// Builds `request` again with the program's builders; 0 when it cannot be
// built (a password longer than the program sends).
std::size_t rebuilt(const devsim::ParsedRequest& request, MessageBuffer& buffer)
{
    switch (request.type) {
    case DiscoveryRequest: return request.mac == AllDevices ? buildDiscoveryRequest(buffer) : 0;
    case NetConfigRequest:
        return buildNetConfigRequest(buffer, {request.ipAddress, request.subnetMask, request.gateway, request.mac},
                                     request.password);
    default: return buildRebootRequest(buffer, request.mac, request.password);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fuzz::ExactInput input(data, size);
    const std::span<const std::uint8_t> datagram = input.bytes();

    const auto parsed = devsim::parseRequest(datagram);
    if (const auto* why = std::get_if<std::string>(&parsed)) {
        require(!why->empty());
        return 0;
    }
    const auto& request = std::get<devsim::ParsedRequest>(parsed);
    require(request.type == DiscoveryRequest || request.type == NetConfigRequest || request.type == RebootRequest);
    require(size >= HeaderSize && std::equal(Magic.begin(), Magic.end(), datagram.begin()));
    const std::size_t length = static_cast<std::size_t>(datagram[6] << 8 | datagram[7]);
    require(HeaderSize + length <= size);
    const std::size_t needed =
        fixedPart(request.type) + (request.type == DiscoveryRequest ? 0 : request.password.size());
    require(needed <= length);
    if (request.type == DiscoveryRequest)
        require(request.password.empty());

    // A request of exactly the length it needs reads back byte for byte.
    MessageBuffer buffer{};
    const std::size_t built = rebuilt(request, buffer);
    if (built != 0 && needed == length)
        require(built == HeaderSize + length && std::memcmp(buffer.data(), datagram.data(), built) == 0);
    return 0;
}
