#pragma once

#include <cstddef>
#include <string_view>

namespace quillmere::cli {

// The number of characters (code points) of a UTF-8 text, for column widths.
std::size_t displayLength(std::string_view utf8);

} // namespace quillmere::cli
