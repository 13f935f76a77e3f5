#pragma once

#include <string>

namespace quillmere::cli {

inline constexpr char ProgramName[] = "quillmere-cli";

// The desktop program's words for a device that does not answer on port 80.
inline constexpr char NotResponding[] = "The device is not responding.";

// One line on standard error: "quillmere-cli: <message>".
void reportError(const std::string& message);

} // namespace quillmere::cli
