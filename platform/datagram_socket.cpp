/*
 * Forwards each socket operation to the platform function of the same name, or to the batch, on a
 * socket held by reference, which must therefore outlive this object.
 */
#include "platform/datagram_socket.h"

namespace quillmere::platform {

int SystemDatagramSocket::setMulticastInterface(std::uint32_t address)
{
    // The `platform::` qualifier is needed: inside the class the bare name finds this member,
    // which hides the free function.
    return platform::setMulticastInterface(socket_, address);
}

long SystemDatagramSocket::sendTo(std::span<const std::uint8_t> bytes, std::uint32_t address, std::uint16_t port)
{
    return platform::sendTo(socket_, bytes, address, port);
}

int SystemDatagramSocket::waitReadable(std::chrono::milliseconds timeout)
{
    return platform::waitReadable(socket_, timeout);
}

long SystemDatagramSocket::receive(std::span<std::uint8_t> into)
{
    return platform::receive(socket_, into);
}

int SystemDatagramSocket::receiveWaiting(DatagramBatch& batch)
{
    return batch.receiveWaiting(socket_);
}

std::size_t SystemDatagramSocket::discardWaiting(std::size_t limit)
{
    return platform::discardWaiting(socket_, limit);
}

} // namespace quillmere::platform
