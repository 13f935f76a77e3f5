#pragma once

#include <cstdint>

#include "platform/datagram_socket.h"
#include "protocol/mac_address.h"

namespace quillmere {

// Aims the requests `socket` sends next at `adapter` (network order), the
// socket being bound to none: a discovery request goes out of each adapter in
// turn, and an exchange with a device out of the adapter its reply came in
// on, even when the routes would pick another. Changes nothing when the
// socket is bound to a chosen adapter (its interface was set with the bind).
// Under the table lock, right before the send.
void aimRequestsAt(platform::DatagramSocket& socket, std::uint32_t adapter);

// The adapter (network order) to reach the device with `mac` through: the
// one its reply came in on (DeviceTable::adapterOf) when that is one of the
// host's adapters; 0 otherwise (not listed, loopback, an adapter gone since),
// and then its exchanges go out as discovery's requests do.
std::uint32_t routeToDevice(const MacAddress& mac);

} // namespace quillmere
