#pragma once

#include <string>

namespace quillmere::cli {

inline constexpr char ProgramName[] = "quillmere-cli";

// One line on standard error: "quillmere-cli: <message>".
void reportError(const std::string& message);
// reportError for each line of `text`.
void reportLines(const std::string& text);

} // namespace quillmere::cli
