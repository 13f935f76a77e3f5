#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace quillmere::platform {

// Where and why a text was refused, for a message that points at the fault:
// `column` counts from 1 within the text.
struct TextFault {
    std::size_t column = 0;
    std::string reason;
};

// Fills `fault`, when given, for the character at `index` (from 0); returns
// nullopt so that a parser can `return refuse(...)`.
std::nullopt_t refuse(TextFault* fault, std::size_t index, std::string reason);

// A character as a message names it: 'x', "a control character" or "a
// non-ASCII character" (a message must not carry what a terminal would act on).
std::string describeCharacter(char c);

} // namespace quillmere::platform
