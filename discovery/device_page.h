#pragma once

#include <cstdint>
#include <string>

namespace quillmere {

// The address of a device's own web page, "http://10.0.0.20" (`address` in
// network byte order), served on WebPort.
std::string devicePageUrl(std::uint32_t address);

} // namespace quillmere
