/*
 * Checks a received datagram from the outside in and copies its values into a request that no
 * longer depends on the receive buffer. The header comes first, then the announced payload length,
 * then the minimum size for the type, and last the password's own length. The helpers read at
 * fixed offsets and rely on those earlier checks.
 */
#include "tools/devsim/request_parser.h"

#include <algorithm>
#include <cstring>

namespace quillmere::devsim {

namespace {

constexpr std::size_t DiscoveryPayload = 6;
constexpr std::size_t NetConfigFixed = 19; // address, mask, gateway, MAC, password length
constexpr std::size_t RebootFixed = 7;     // MAC, password length

// Copies four bytes as they lie, so the value stays in network byte order; memcpy also works at an
// unaligned offset. The caller must have checked that at + 4 bytes exist.
std::uint32_t wordAt(std::span<const std::uint8_t> payload, std::size_t at)
{
    std::uint32_t value = 0;
    std::memcpy(&value, payload.data() + at, sizeof value);
    return value;
}

MacAddress macAt(std::span<const std::uint8_t> payload, std::size_t at)
{
    MacAddress mac{};
    std::copy_n(payload.begin() + static_cast<std::ptrdiff_t>(at), mac.size(), mac.begin());
    return mac;
}

// The password whose length byte is at `at`; false when it runs past the payload.
bool passwordAt(std::span<const std::uint8_t> payload, std::size_t at, std::string& password)
{
    // The length byte itself must lie in the payload, which the fixed sizes ensure. With `at` 6
    // and a 10-byte payload, a length of 3 just fits (6 + 1 + 3 = 10) and 4 is refused; 0 gives an
    // empty password.
    const std::size_t size = payload[at];
    if (at + 1 + size > payload.size())
        return false;
    password.assign(reinterpret_cast<const char*>(payload.data() + at + 1), size);
    return true;
}

} // namespace

std::variant<ParsedRequest, std::string> parseRequest(std::span<const std::uint8_t> datagram)
{
    // The size test must come first, since the comparison and the header reads below have no
    // bounds checks.
    if (datagram.size() < HeaderSize || !std::equal(Magic.begin(), Magic.end(), datagram.begin()))
        return std::string("not a protocol message");
    ParsedRequest request;
    request.type = static_cast<std::uint16_t>(datagram[4] << 8 | datagram[5]);
    const std::size_t length = static_cast<std::size_t>(datagram[6] << 8 | datagram[7]);
    if (HeaderSize + length > datagram.size())
        return "payload shorter than its length " + std::to_string(length);
    // Bytes beyond the announced length are left out here, so a longer datagram is still accepted.
    const auto payload = datagram.subspan(HeaderSize, length);

    switch (request.type) {
    case DiscoveryRequest:
        if (payload.size() < DiscoveryPayload)
            return std::string("DiscoveryRequest too short");
        request.mac = macAt(payload, 0);
        return request;
    case NetConfigRequest:
        if (payload.size() < NetConfigFixed)
            return std::string("NetConfigRequest too short");
        request.ipAddress = wordAt(payload, 0);
        request.subnetMask = wordAt(payload, 4);
        request.gateway = wordAt(payload, 8);
        request.mac = macAt(payload, 12);
        if (!passwordAt(payload, 18, request.password))
            return std::string("NetConfigRequest password runs past its payload");
        return request;
    case RebootRequest:
        if (payload.size() < RebootFixed)
            return std::string("RebootRequest too short");
        request.mac = macAt(payload, 0);
        if (!passwordAt(payload, 6, request.password))
            return std::string("RebootRequest password runs past its payload");
        return request;
    default: return "message type " + std::to_string(request.type) + " is not a request";
    }
}

} // namespace quillmere::devsim
