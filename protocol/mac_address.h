#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text_fault.h"

namespace quillmere {

// A device's MAC in wire order: a device's identity.
using MacAddress = std::array<std::uint8_t, 6>;

// "00:0A:1B:FF:80:7F": six upper-case hexadecimal pairs joined by ':', as
// every surface shows a MAC.
std::string macText(const MacAddress& mac);

// Six pairs of hexadecimal digits joined by ':' or by '-' (either case), as
// the device list shows them; three groups of four joined by '.', as switches
// print them; or twelve digits in a row, as device labels print them. On
// refusal `fault`, when given, says where and why.
std::optional<MacAddress> parseMac(std::string_view text, platform::TextFault* fault = nullptr);

} // namespace quillmere
