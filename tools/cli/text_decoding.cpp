/*
 * Counts code points by skipping UTF-8 continuation bytes (10xxxxxx): "é" (C3 A9) counts once.
 */
#include "tools/cli/text_decoding.h"

#include <cstdint>

namespace quillmere::cli {

std::size_t displayLength(std::string_view utf8)
{
    std::size_t length = 0;
    for (const char c : utf8)
        if ((static_cast<std::uint8_t>(c) & 0xC0) != 0x80)
            ++length;
    return length;
}

} // namespace quillmere::cli
