#pragma once

#include <cstdint>
#include <string>

#include "protocol/message.h"

namespace quillmere::devsim {

// How the simulator writes MACs and addresses in its log, page and errors.
std::string macText(const MacAddress& mac);
std::string dottedQuad(std::uint32_t networkOrderAddress);

} // namespace quillmere::devsim
