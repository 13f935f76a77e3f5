#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>

namespace quillmere::cli {

inline constexpr std::size_t NoSizeLimit = std::numeric_limits<std::size_t>::max();

// The whole content of the file at `path` ("-": standard input); none, with
// `problem` saying why ("No such file or directory", "Is a directory", "it
// is larger than 4 MiB" ...), when it cannot be read or holds more than
// `limit` bytes.
std::optional<std::string> readFileText(const std::string& path, std::string& problem, std::size_t limit = NoSizeLimit);

} // namespace quillmere::cli
