#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace quillmere::devsim {

// Bytes as the simulator's log shows them: lower-case hexadecimal pairs
// without separators.
std::string hexText(std::span<const std::uint8_t> bytes);

} // namespace quillmere::devsim
