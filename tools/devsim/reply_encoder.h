#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "tools/devsim/simulator.h"

namespace quillmere::devsim {

// The device side of the protocol, written from the wire layout and not from
// the program's decoder, so that each checks the other.

// The DiscoveryReply a device sends: MAC, address, mask, gateway, name,
// product code and text, aux code and text. Texts longer than a length byte
// can say are cut to 255 bytes.
std::vector<std::uint8_t> encodeDiscoveryReply(const SimDevice& device);

// A NetConfigReply or RebootReply (`type`): the device's MAC, the result flag,
// and the device message when one is given.
std::vector<std::uint8_t> encodeResultReply(std::uint16_t type, const MacAddress& mac, std::uint8_t resultFlag,
                                            std::string_view deviceMessage);

} // namespace quillmere::devsim
