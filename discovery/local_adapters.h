#pragma once

#include <cstdint>
#include <optional>

namespace quillmere {

// The host's IPv4 interface addresses (interfaces that are up, loopback left
// out), in host byte order, asked anew on every call; 0 / 0 when anything fails.
int localAddressCount();
std::uint32_t localAddressAt(int index);

// The adapter chosen for discovery, in network byte order, or none.
std::optional<std::uint32_t> discoveryAdapter();
// `address` in host byte order; 0 sets none.
void setDiscoveryAdapter(std::uint32_t address);

} // namespace quillmere
