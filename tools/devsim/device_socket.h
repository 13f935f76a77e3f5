#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace quillmere::devsim {

// Where a request came from and its reply goes: address in network byte
// order, port in host byte order.
struct Peer {
    std::uint32_t address = 0;
    std::uint16_t port = 0;
};

// The devices' end of the discovery port: 0.0.0.0:2362, hearing the group on
// one link only, as a device behind one adapter does, and answering from
// there. Plain system calls, not the program's socket layer: a test that
// makes that layer fail must not take the devices down with it. One
// implementation per system.
class DeviceSocket {
public:
    DeviceSocket();
    ~DeviceSocket();
    DeviceSocket(const DeviceSocket&) = delete;
    DeviceSocket& operator=(const DeviceSocket&) = delete;

    // False, with `error`, when the port or the group cannot be had on `link`.
    bool open(const std::string& link, std::string& error);
    void close();
    // Waits at most `timeoutMs` (-1: without limit) for a datagram; false once
    // wake() has been called, from any thread.
    bool wait(int timeoutMs);
    void wake();
    // A datagram already waiting, into `into` (the rest of a larger one is
    // lost): its whole size, or -1 when none waits.
    long receive(std::span<std::uint8_t> into, Peer& from);
    void send(std::span<const std::uint8_t> bytes, const Peer& to);

private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
};

} // namespace quillmere::devsim
