/*
 * Hands out the lock, buffer and socket that protocol exchanges share, and chooses which datagram
 * socket carries their traffic.
 */
#include "protocol/channel.h"

#include <atomic>

#include "platform/ipv4.h"

namespace quillmere {

platform::RecursiveLock& tableLock()
{
    static auto* lock = new platform::RecursiveLock;
    return *lock;
}

MessageBuffer& messageBuffer()
{
    static auto* buffer = new MessageBuffer{};
    return *buffer;
}

platform::Socket& protocolSocket()
{
    static auto* socket = new platform::Socket;
    return *socket;
}

namespace {

// Not owned: a replacement must outlive every use of the reference protocolDatagrams returns.
std::atomic<platform::DatagramSocket*> replacedDatagrams{nullptr};

} // namespace

platform::DatagramSocket& protocolDatagrams()
{
    static auto* real = new platform::SystemDatagramSocket(protocolSocket());
    // Loaded once, so the null check and the dereference see the same pointer.
    platform::DatagramSocket* replaced = replacedDatagrams.load();
    return replaced ? *replaced : *real;
}

void replaceProtocolDatagrams(platform::DatagramSocket* replacement)
{
    replacedDatagrams.store(replacement);
}

long sendToDevices(platform::DatagramSocket& socket, std::span<const std::uint8_t> request)
{
    // Parsed on the first send only; DiscoveryGroup must be a valid dotted quad.
    static const std::uint32_t group = *platform::networkOrderFromDottedQuad(DiscoveryGroup);
    return socket.sendTo(request, group, DiscoveryPort);
}

} // namespace quillmere
