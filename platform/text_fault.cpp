/*
 * Builds the parts of a parser's refusal: the place and reason of the fault, and a printable name
 * for a character.
 */
#include "platform/text_fault.h"

namespace quillmere::platform {

std::nullopt_t refuse(TextFault* fault, std::size_t index, std::string reason)
{
    if (fault) {
        fault->column = index + 1;
        fault->reason = std::move(reason);
    }
    return std::nullopt;
}

std::string describeCharacter(char c)
{
    // Where char is signed, byte 0xC3 would be negative and miss the first test.
    const auto value = static_cast<unsigned char>(c);
    if (value >= 0x80)
        return "a non-ASCII character";
    if (value >= 0x20 && value < 0x7F)
        return std::string("'") + c + "'";
    return "a control character";
}

} // namespace quillmere::platform
