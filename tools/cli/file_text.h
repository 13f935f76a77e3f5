#pragma once

#include <optional>
#include <string>

namespace quillmere::cli {

// The whole content of the file at `path`; none, with `problem` saying why
// ("No such file or directory", "Is a directory" ...), when it cannot be read.
std::optional<std::string> readFileText(const std::string& path, std::string& problem);

} // namespace quillmere::cli
