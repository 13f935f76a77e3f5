#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text_fault.h"

namespace quillmere::cli {

// Where a text stopped making sense, as the shared address and MAC parsers
// report it (platform::networkOrderFromDottedQuad, parseMac).
using InputError = platform::TextFault;

// An address, or one in CIDR form "10.0.0.5/24", which gives the mask too.
struct AddressWithPrefix {
    std::uint32_t address = 0;         // network byte order
    std::optional<std::uint32_t> mask; // network byte order; only with "/BITS"
};
std::optional<AddressWithPrefix> parseAddressWithPrefix(std::string_view text, InputError& error);

// "MAC "zz" column 1: expected a hexadecimal digit", for messages; `what` may be empty.
std::string describeInputError(std::string_view what, std::string_view text, const InputError& error);

} // namespace quillmere::cli
