#include "tools/cli/text_decoding.h"

#include <cstdint>
#include <cstdio>

namespace quillmere::cli {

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
