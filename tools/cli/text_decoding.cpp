#include "tools/cli/text_decoding.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace quillmere::cli {

namespace {

// The length of the valid UTF-8 sequence at `position`, or 0 when there is none
// (overlong forms, surrogates and values above U+10FFFF are not valid).
std::size_t utf8SequenceLength(std::string_view text, std::size_t position)
{
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[position + i]); };
    const std::size_t left = text.size() - position;
    const std::uint8_t first = byte(0);
    if (first < 0x80)
        return 1;
    std::size_t length = 0;
    std::uint8_t low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        if (first == 0xE0) low = 0xA0;
        if (first == 0xED) high = 0x9F;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        if (first == 0xF0) low = 0x90;
        if (first == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (left < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    return length;
}

bool isValidUtf8(std::string_view text)
{
    for (std::size_t position = 0; position < text.size();) {
        const std::size_t length = utf8SequenceLength(text, position);
        if (length == 0)
            return false;
        position += length;
    }
    return true;
}

} // namespace

std::string decodeDeviceText(std::string_view bytes)
{
    if (isValidUtf8(bytes))
        return std::string(bytes);
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto value = static_cast<std::uint8_t>(c);
        if (value < 0x80) {
            text += c;
        } else {
            text += static_cast<char>(0xC0 | (value >> 6));
            text += static_cast<char>(0x80 | (value & 0x3F));
        }
    }
    return text;
}

std::string decodeDeviceField(const char* field, std::size_t size)
{
    const void* end = std::memchr(field, '\0', size);
    const std::size_t length = end ? static_cast<std::size_t>(static_cast<const char*>(end) - field) : size;
    return decodeDeviceText(std::string_view(field, length));
}

std::string escapeControls(std::string_view utf8)
{
    std::string shown;
    shown.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto value = static_cast<std::uint8_t>(utf8[i]);
        // C1 controls are U+0080..U+009F: 0xC2 followed by 0x80..0x9F.
        const bool c1 = value == 0xC2 && i + 1 < utf8.size() && static_cast<std::uint8_t>(utf8[i + 1]) <= 0x9F &&
                        static_cast<std::uint8_t>(utf8[i + 1]) >= 0x80;
        if (value < 0x20 || value == 0x7F || c1) {
            char escaped[8];
            const unsigned code = c1 ? static_cast<std::uint8_t>(utf8[++i]) : value;
            std::snprintf(escaped, sizeof escaped, "\\x%02X", code);
            shown += escaped;
        } else {
            shown += utf8[i];
        }
    }
    return shown;
}

std::size_t displayLength(std::string_view utf8)
{
    std::size_t length = 0;
    for (const char c : utf8)
        if ((static_cast<std::uint8_t>(c) & 0xC0) != 0x80)
            ++length;
    return length;
}

} // namespace quillmere::cli
