#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text_fault.h"

namespace quillmere::platform {

// An IPv4 address travels as a std::uint32_t in one of two byte orders:
// network order (the bytes as on the wire; what records, sockets and these
// texts use) and host order (a number, for masks, ranges and sorting). Each
// name below says which one it takes or gives.

constexpr std::uint32_t toHostOrder(std::uint32_t networkOrder)
{
    if constexpr (std::endian::native == std::endian::big)
        return networkOrder;
    return (networkOrder >> 24) | ((networkOrder >> 8) & 0xFF00) | ((networkOrder << 8) & 0xFF0000)
           | (networkOrder << 24);
}

constexpr std::uint32_t toNetworkOrder(std::uint32_t hostOrder)
{
    return toHostOrder(hostOrder); // the same swap either way
}

// "192.168.1.10".
std::string dottedQuadFromNetworkOrder(std::uint32_t address);
std::string dottedQuadFromHostOrder(std::uint32_t address);

// Four decimal fields 0 to 255 joined by '.', nothing around them. A leading
// zero is refused: some parsers read "010" as octal, and guessing either way
// would give a device a wrong address without a word. On refusal `fault`,
// when given, says where and why.
std::optional<std::uint32_t> networkOrderFromDottedQuad(std::string_view text, TextFault* fault = nullptr);
std::optional<std::uint32_t> hostOrderFromDottedQuad(std::string_view text, TextFault* fault = nullptr);

} // namespace quillmere::platform
