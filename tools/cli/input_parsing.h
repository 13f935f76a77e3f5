#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/device_record.h"

namespace quillmere::cli {

// Where a text stopped making sense: `column` counts from 1 within the text.
struct InputError {
    std::size_t column = 0;
    std::string reason;
};

// Six pairs of hexadecimal digits joined by ':' or by '-' (either case), as
// the device list shows them; three groups of four joined by '.', as switches
// print them; or twelve digits in a row, as device labels print them.
std::optional<MacAddress> parseMac(std::string_view text, InputError& error);

// A dotted quad of four decimal fields 0 to 255, into network byte order.
// A leading zero is refused: some tools read "010" as octal.
std::optional<std::uint32_t> parseAddress(std::string_view text, InputError& error);

// An address, or one in CIDR form "10.0.0.5/24", which gives the mask too.
struct AddressWithPrefix {
    std::uint32_t address = 0;            // network byte order
    std::optional<std::uint32_t> mask;    // network byte order; only with "/BITS"
};
std::optional<AddressWithPrefix> parseAddressWithPrefix(std::string_view text, InputError& error);

// "MAC "zz" column 1: expected a hexadecimal digit", for messages; `what` may be empty.
std::string describeInputError(std::string_view what, std::string_view text, const InputError& error);

} // namespace quillmere::cli
