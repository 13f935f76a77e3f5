#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace quillmere::platform {

// IPv4 addresses given to these calls are in network byte order, ports in
// host byte order.

// Starts the socket library for this process, asking for version 2.2 on
// Windows (the first success holds it until the process ends); POSIX needs
// no start-up. Either way it goes through the test seam, so that the
// start-up failure paths can be exercised. 0 on success, otherwise the
// library's error code.
int startSocketLibrary();

// The error of the last failed call on this thread (errno or
// WSAGetLastError(), or the code the test seam injected).
int lastSocketError();

// What the system says a socket error code (lastSocketError()) means:
// "Network is unreachable".
std::string socketErrorText(int error);

// Whether `error` says the peer refused a connection: a host is there.
bool connectionRefused(int error);

// The system's handle of a socket: a descriptor, or a Winsock SOCKET held
// signed so that the invalid one reads as -1 on both.
#ifdef _WIN32
using NativeSocket = std::intptr_t;
#else
using NativeSocket = int;
#endif
constexpr NativeSocket NoSocket = -1;

// An owned socket, closed when the object goes.
class Socket {
public:
    Socket() = default;
    explicit Socket(NativeSocket descriptor) : descriptor_(descriptor) {}
    ~Socket();
    Socket(Socket&& other) noexcept;
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // The handle as socket creation returned it: -1 when creation failed.
    NativeSocket descriptor() const { return descriptor_; }
    bool valid() const { return descriptor_ >= 0; }
    void close();

private:
    NativeSocket descriptor_ = NoSocket;
};

// Creation; the result is invalid (descriptor -1) on failure.
Socket createUdpSocket();
Socket createTcpSocket();

// Each returns 0 on success and -1 on failure (see lastSocketError).
int setMulticastTtl(Socket& socket, int ttl);
int setMulticastInterface(Socket& socket, std::uint32_t address);
// An option devices never see: how much the kernel queues for us. A
// privileged process gets it whole; others get at most what the host allows.
int setReceiveBufferSize(Socket& socket, int bytes);
// The receive buffer as the kernel reports it, or -1. Linux counts its own
// bookkeeping in it: a request granted whole reads back as twice its size;
// Windows reports what it granted.
int receiveBufferSize(Socket& socket);
#ifdef _WIN32
inline constexpr int ReceiveBufferReportFactor = 1;
#else
inline constexpr int ReceiveBufferReportFactor = 2;
#endif
int bindTo(Socket& socket, std::uint32_t address, std::uint16_t port);
// Asks the system to say, with each datagram a batch receives, the local
// address it arrived at (DatagramBatch::arrivedAt): an unbound socket then
// knows which adapter every reply came in on.
int reportArrivalAddress(Socket& socket);

// The local address the system's routes would send from to `address`:`port`
// (network order), or 0 when no route leads there.
std::uint32_t routedSourceAddress(std::uint32_t address, std::uint16_t port);

// Whether a send that failed with `error` (lastSocketError) may pass when
// tried again: refused by a local packet filter, or a queue momentarily full;
// not when nothing leads out (no route, no adapter).
bool sendMayPassLater(int error);
// The error of a send that a local packet filter refused (EPERM; on Windows WSAEACCES).
extern const int SendRefusedByFilter;

// One datagram; returns the bytes sent or -1.
long sendTo(Socket& socket, std::span<const std::uint8_t> bytes, std::uint32_t address, std::uint16_t port);

// One datagram into `into` (the rest of a longer one is lost); returns the
// bytes received or -1. `senderAddress`, when given, receives the sender's address.
long receive(Socket& socket, std::span<std::uint8_t> into, std::uint32_t* senderAddress = nullptr);

// Drops the datagrams already waiting in the socket, at most `limit` of them
// (a sender that keeps the queue full must not hold the caller forever);
// returns how many were dropped.
std::size_t discardWaiting(Socket& socket, std::size_t limit);

// Waits until the socket can be read: >0 readable, 0 time-out, <0 failure
// (-1, see lastSocketError). An interrupting signal does not end the wait.
int waitReadable(Socket& socket, std::chrono::milliseconds timeout);
int waitWritable(Socket& socket, std::chrono::milliseconds timeout);

// A TCP connection attempt bounded by `timeout`: 0 when connected, -1 when
// refused, unreachable or out of time.
int connectTo(Socket& socket, std::uint32_t address, std::uint16_t port, std::chrono::milliseconds timeout);

} // namespace quillmere::platform
