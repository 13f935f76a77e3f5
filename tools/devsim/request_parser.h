#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "protocol/message.h"

namespace quillmere::devsim {

// A request as a device reads it off the wire.
struct ParsedRequest {
    std::uint16_t type = 0;      // DiscoveryRequest, NetConfigRequest or RebootRequest
    MacAddress mac{};            // the device addressed (all ones: every device)
    std::uint32_t ipAddress = 0; // NetConfigRequest only; network byte order
    std::uint32_t subnetMask = 0;
    std::uint32_t gateway = 0;
    std::string password; // NetConfigRequest and RebootRequest
};

// The request in `datagram`, or why a device would ignore it. A request must
// arrive whole: its payload as long as its header says, and its password
// within that payload.
std::variant<ParsedRequest, std::string> parseRequest(std::span<const std::uint8_t> datagram);

} // namespace quillmere::devsim
