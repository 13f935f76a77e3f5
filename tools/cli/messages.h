#pragma once

#include <cstdint>
#include <string>

namespace quillmere::cli {

inline constexpr char ProgramName[] = "quillmere-cli";

// One line on standard error: "quillmere-cli: <message>".
void reportError(const std::string& message);
// reportError for each line of `text`.
void reportLines(const std::string& text);

// "the device at 10.0.0.20:80 is not responding" (`address` in network byte
// order), after the desktop program's "The device is not responding.".
std::string notRespondingText(std::uint32_t address);

} // namespace quillmere::cli
