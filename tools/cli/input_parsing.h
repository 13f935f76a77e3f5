#pragma once

#include <string>
#include <string_view>

#include "platform/text_fault.h"

namespace quillmere::cli {

// Where a text stopped making sense, as the shared address and MAC parsers
// report it (platform::addressWithPrefixFromText, parseMac).
using InputError = platform::TextFault;

// "MAC "zz" column 1: expected a hexadecimal digit", for messages; `what` may be empty.
std::string describeInputError(std::string_view what, std::string_view text, const InputError& error);

} // namespace quillmere::cli
