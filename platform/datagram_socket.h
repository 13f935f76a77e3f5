#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/datagram_batch.h"
#include "platform/socket.h"

namespace quillmere::platform {

// The calls the discovery cycle and the exchanges make on the protocol
// socket, and nothing more, so that a test can stand in for the network with
// a recording fake. Addresses in network byte order, ports in host byte order.
// A call that fails returns -1 (0 from discardWaiting) and leaves its error in
// lastSocketError().
class DatagramSocket {
public:
    virtual ~DatagramSocket() = default;

    // False until the socket has been created, and after it has been closed.
    virtual bool valid() const = 0;

    virtual int setMulticastInterface(std::uint32_t address) = 0;

    // One datagram; the bytes sent.
    virtual long sendTo(std::span<const std::uint8_t> bytes, std::uint32_t address, std::uint16_t port) = 0;

    // >0 readable, 0 time-out.
    virtual int waitReadable(std::chrono::milliseconds timeout) = 0;

    // One datagram into `into`, the rest of a longer one lost; the bytes received.
    virtual long receive(std::span<std::uint8_t> into) = 0;

    // The datagrams already waiting, as many as `batch` holds, without waiting
    // for one: the number taken, 0 when none was waiting.
    virtual int receiveWaiting(DatagramBatch& batch) = 0;

    // Drops at most `limit` datagrams already waiting; how many it dropped.
    virtual std::size_t discardWaiting(std::size_t limit) = 0;
};

// The real one: the calls of socket.h on a socket owned elsewhere.
class SystemDatagramSocket final : public DatagramSocket {
public:
    explicit SystemDatagramSocket(Socket& socket) : socket_(socket) {}

    bool valid() const override { return socket_.valid(); }
    int setMulticastInterface(std::uint32_t address) override;
    long sendTo(std::span<const std::uint8_t> bytes, std::uint32_t address, std::uint16_t port) override;
    int waitReadable(std::chrono::milliseconds timeout) override;
    long receive(std::span<std::uint8_t> into) override;
    int receiveWaiting(DatagramBatch& batch) override;
    std::size_t discardWaiting(std::size_t limit) override;

private:
    Socket& socket_;
};

} // namespace quillmere::platform
