#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillmere::cli {

// For a terminal: control characters become \xHH, so a device's name can
// neither break the columns nor send escape sequences to the terminal.
std::string escapeControls(std::string_view utf8);

// The number of characters (code points) of a UTF-8 text, for column widths.
std::size_t displayLength(std::string_view utf8);

} // namespace quillmere::cli
