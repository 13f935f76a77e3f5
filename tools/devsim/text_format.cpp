/*
 * Writes each byte as two digits, high nibble first, so 0x0A 0xF3 becomes "0af3"; an empty span
 * gives an empty string.
 */
#include "tools/devsim/text_format.h"

namespace quillmere::devsim {

std::string hexText(std::span<const std::uint8_t> bytes)
{
    constexpr char Digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        text += Digits[byte >> 4];
        text += Digits[byte & 0x0F];
    }
    return text;
}

} // namespace quillmere::devsim
