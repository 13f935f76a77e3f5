#pragma once

#include <cstdint>

namespace quillmere {

// Whether a device accepts TCP connections on port 80.
class Pinger {
public:
    // `address` in network byte order. Tries until timing().probeLimit has
    // passed, bound to `source` (network order: the adapter the device is
    // reached through) when given, else to discoveryAdapter() when one is set.
    static bool rawPing(std::uint32_t address, std::uint32_t source = 0);
};

} // namespace quillmere
