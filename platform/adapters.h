#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quillmere::platform {

// One IPv4 address of a local interface.
struct AdapterAddress {
    std::uint32_t address = 0; // network byte order
    std::uint32_t mask = 0;    // its subnet mask, network byte order
    std::string name;          // the interface's name as the system shows it, in UTF-8
};

// The IPv4 addresses of the interfaces that can carry anything (up and
// running, so with carrier; not loopback), in the order the system lists
// them; empty when the system cannot list them.
std::vector<AdapterAddress> carryingAdapterAddresses();

} // namespace quillmere::platform
