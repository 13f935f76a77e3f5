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

// The mask of a prefix length 0 to 32: its first `bits` bits set.
constexpr std::uint32_t hostOrderMaskOfPrefix(unsigned bits)
{
    return bits == 0 ? 0 : ~std::uint32_t{0} << (32 - bits);
}

// An address as a person types or pastes it: a dotted quad as above, or one
// in CIDR form "10.0.0.5/24", whose prefix length gives the mask too. The
// length is 0 to 32 in decimal, without a leading zero for the same reason.
// Every program reads addresses through this, so one text means one address.
struct AddressWithPrefix {
    std::uint32_t address = 0;         // network byte order
    std::optional<std::uint32_t> mask; // network byte order; only with "/BITS"
};
std::optional<AddressWithPrefix> addressWithPrefixFromText(std::string_view text, TextFault* fault = nullptr);

} // namespace quillmere::platform
