/*
 * Turns the bytes of device fields into names and text fit to show. Decoding and escaping are
 * separate steps: deviceTextUtf8() makes valid UTF-8 of whatever bytes it gets, and
 * escapeControls() then replaces control and bidirectional characters by visible escapes. Both
 * rest on utf8SequenceLength(), so they agree on what is valid. Product names come from the
 * device's own text when there is one, otherwise from a fixed table by code.
 */
#include "presentation/device_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "protocol/message.h"

namespace quillmere {

namespace {

// Model names by product code; 8 and 12 are one model, and so are 9 and 13.
constexpr std::array<const char*, 17> ProductNames = {
    "Unknown",
    "Tarq NB-100 Network Bridge",
    "Tarq NB-200 Network Bridge",
    "Tarq PS-1 Print Server",
    "Tarq PS-4 Print Server",
    "Tarq SC-8 Serial Console",
    "Tarq SC-16 Serial Console",
    "Tarq IO-24 I/O Controller",
    "Tarq CAM-1 Network Camera",
    "Tarq VS-2 Video Server",
    "Tarq AP-54 Access Point",
    "Tarq SW-8 Managed Switch",
    "Tarq CAM-1 Network Camera",
    "Tarq VS-2 Video Server",
    "Tarq TS-2 Terminal Server",
    "Tarq PW-8 Power Controller",
    "Tarq EN-1 Environment Monitor",
};

// The code is signed, so a byte of 200 arrives as -56 and, like 17 and above, gives "Unknown".
const char* productNameOfCode(std::int8_t code)
{
    if (code >= 0 && code < static_cast<int>(ProductNames.size()))
        return ProductNames[static_cast<std::size_t>(code)];
    return ProductNames[0];
}

// The length of the valid UTF-8 sequence at `position`, or 0 when there is none
// (overlong forms, surrogates and values above U+10FFFF are not valid).
std::size_t utf8SequenceLength(std::string_view text, std::size_t position)
{
    // `position` must be inside the text, since the first byte is read before the length is
    // checked.
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[position + i]); };
    const std::size_t left = text.size() - position;
    const std::uint8_t first = byte(0);
    if (first < 0x80)
        return 1;
    std::size_t length = 0;
    std::uint8_t low = 0x80, high = 0xBF; // allowed range of the second byte
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        // Narrowing the second byte is enough to reject the bad forms: E0 80 80 is overlong, ED A0
        // 80 would be the surrogate U+D800, and F4 90 80 80 would be U+110000.
        if (first == 0xE0)
            low = 0xA0;
        if (first == 0xED)
            high = 0x9F;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        if (first == 0xF0)
            low = 0x90;
        if (first == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // The length test must stand first: it keeps byte(1) and the loop below within the text.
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

// The code point of the valid sequence of `length` bytes at `position`.
std::uint32_t codePointAt(std::string_view text, std::size_t position, std::size_t length)
{
    constexpr std::uint8_t LeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    // LeadBits strips the length marker from the first byte: C3 A9 gives 3, then 3 << 6 | 0x29 =
    // 0xE9.
    std::uint32_t value = static_cast<std::uint8_t>(text[position]) & LeadBits[length];
    for (std::size_t i = 1; i < length; ++i)
        value = value << 6 | (static_cast<std::uint8_t>(text[position + i]) & 0x3F);
    return value;
}

bool isControl(std::uint32_t value)
{
    return value < 0x20 || (value >= 0x7F && value <= 0x9F);
}

// Unicode's Bidi_Control characters: each can reorder the text around it.
bool isBidiControl(std::uint32_t value)
{
    return value == 0x061C || value == 0x200E || value == 0x200F || (value >= 0x202A && value <= 0x202E)
           || (value >= 0x2066 && value <= 0x2069);
}

} // namespace

const char* productName(const DeviceRecord& record)
{
    // The marker's chars may be signed, so they are compared as unsigned bytes. The result can
    // point into `record` itself, so it must not be used after the record is gone.
    if (!std::equal(Magic.begin(), Magic.end(), record.marker.begin(),
                    [](std::uint8_t magic, char marker) { return magic == static_cast<std::uint8_t>(marker); }))
        return nullptr;
    if (record.productText[0] != '\0')
        return record.productText;
    return productNameOfCode(record.productCode);
}

std::string_view productName(const DeviceView& device)
{
    return device.productText.empty() ? std::string_view(productNameOfCode(device.productCode)) : device.productText;
}

std::string deviceTextUtf8(std::string_view bytes)
{
    // Validity is judged for the whole text: one bad byte makes every byte be read as Latin-1,
    // where the value is the code point. 0xE9 becomes C3 A9, and no byte gives more than two,
    // hence the reserve below.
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
    // A field filled to its last byte has no NUL; then its whole size is the text.
    const std::size_t length = end ? static_cast<std::size_t>(static_cast<const char*>(end) - field) : size;
    return deviceTextUtf8(std::string_view(field, length));
}

std::string escapeControls(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    char escaped[12]; // an escape of up to eight hex digits, as the compiler counts an unsigned
    for (std::size_t position = 0; position < text.size();) {
        const std::size_t length = utf8SequenceLength(text, position);
        if (length == 0) {
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<std::uint8_t>(text[position]));
            shown += escaped;
            // Only one byte is skipped, so a valid sequence right after a stray byte is still
            // recognised.
            ++position;
            continue;
        }
        const std::uint32_t value = codePointAt(text, position, length);
        if (isControl(value)) {
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(value));
            shown += escaped;
        } else if (isBidiControl(value)) {
            // The values isBidiControl() accepts run from 0x061C to 0x2069, so four digits hold
            // them.
            std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(value));
            shown += escaped;
        } else {
            shown.append(text, position, length);
        }
        position += length;
    }
    return shown;
}

} // namespace quillmere
