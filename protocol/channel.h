#pragma once

#include <cstdint>
#include <span>

#include "platform/datagram_socket.h"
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

// What the discovery cycle and the exchanges send and receive through: the
// protocol socket, or what a test has put in its place. Only under tableLock().
platform::DatagramSocket& protocolDatagrams();

// For tests: `replacement` serves as protocolDatagrams() until this is called
// again with nullptr, which brings back the protocol socket.
void replaceProtocolDatagrams(platform::DatagramSocket* replacement);

// Sends one request datagram to DiscoveryGroup:DiscoveryPort; returns the
// bytes sent or -1.
long sendToDevices(platform::DatagramSocket& socket, std::span<const std::uint8_t> request);

} // namespace quillmere
