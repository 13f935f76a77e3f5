#pragma once

#include <cstdint>
#include <span>

#include "platform/socket.h"
#include "platform/sync.h"
#include "protocol/message.h"

namespace quillmere {

// The process-wide objects that every protocol exchange shares. They are made
// on first use and never destroyed, so that a discovery cycle still running
// while the process ends never meets a torn-down object.

// Guards the device table, the protocol socket and the message buffer.
platform::RecursiveLock& tableLock();

// Every request is built and every reply received here; only under tableLock().
MessageBuffer& messageBuffer();

// The one UDP socket of the device protocol, created by the discovery worker;
// invalid until then. Only under tableLock().
platform::Socket& protocolSocket();

// Sends one request datagram to DiscoveryGroup:DiscoveryPort; returns the
// bytes sent or -1.
long sendToDevices(platform::Socket& socket, std::span<const std::uint8_t> request);

} // namespace quillmere
