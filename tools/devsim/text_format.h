#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "protocol/message.h"

namespace quillmere::devsim {

// How the simulator writes MACs and addresses in its log, page and errors.
std::string macText(const MacAddress& mac);
std::string dottedQuad(std::uint32_t networkOrderAddress);
// Lower-case hexadecimal pairs without separators.
std::string hexText(std::span<const std::uint8_t> bytes);

} // namespace quillmere::devsim
