#include "platform/socket.h"

#include <algorithm>
#include <atomic>

#include <winsock2.h>
#include <ws2tcpip.h>
#include <mswsock.h>

#include "platform/socket_error.h"
#include "platform/socket_seam.h"
#include "platform/wide_text.h"

namespace quillmere::platform {

namespace {

using Clock = std::chrono::steady_clock;

constexpr WORD WantedVersion = MAKEWORD(2, 2);

int fail(int error)
{
    return failSocketCall(error);
}

int failWithLastError()
{
    return fail(WSAGetLastError());
}

SOCKET handleOf(const Socket& socket)
{
    return static_cast<SOCKET>(socket.descriptor());
}

sockaddr_in socketAddress(std::uint32_t address, std::uint16_t port)
{
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_port = htons(port);
    result.sin_addr.s_addr = address;
    return result;
}

int setOption(Socket& socket, int level, int name, const void* value, int size)
{
    if (injectedFailure(seam::Call::SetOption))
        return -1;
    if (::setsockopt(handleOf(socket), level, name, static_cast<const char*>(value), size) != 0)
        return failWithLastError();
    return 0;
}

timeval toTimeval(Clock::duration left)
{
    const auto us = std::max<long long>(std::chrono::ceil<std::chrono::microseconds>(left).count(), 0);
    // select() takes at most about 24 days in a long of seconds; nobody waits that long.
    const long long seconds = std::min<long long>(us / 1000000, 0x7FFFFFFF);
    return {static_cast<long>(seconds), static_cast<long>(us % 1000000)};
}

enum class Readiness { Readable, Writable };

// select() for one socket. A failed connect shows in the exception set, not
// the write set, so a wait for writability watches both. >0 when ready (or
// failed), 0 on time-out, -1 on failure; `failed` says the exception set.
int selectFor(const Socket& socket, Readiness wanted, std::chrono::milliseconds timeout, bool& failed)
{
    failed = false;
    if (!socket.valid())
        return fail(WSAENOTSOCK);
    const SOCKET handle = handleOf(socket);
    fd_set ready;
    fd_set exceptions;
    FD_ZERO(&ready);
    FD_ZERO(&exceptions);
    FD_SET(handle, &ready);
    FD_SET(handle, &exceptions);
    timeval wait = toTimeval(std::max(timeout, std::chrono::milliseconds(0)));
    const int result = wanted == Readiness::Readable ? ::select(0, &ready, nullptr, &exceptions, &wait)
                                                     : ::select(0, nullptr, &ready, &exceptions, &wait);
    if (result == SOCKET_ERROR)
        return failWithLastError();
    failed = FD_ISSET(handle, &exceptions) != 0;
    return result;
}

bool readableNow(const Socket& socket)
{
    bool failed = false;
    return selectFor(socket, Readiness::Readable, std::chrono::milliseconds(0), failed) > 0;
}

int pendingError(SOCKET handle)
{
    int error = 0;
    int size = sizeof error;
    if (::getsockopt(handle, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) != 0)
        return WSAGetLastError();
    return error;
}

int setBlocking(SOCKET handle, bool blocking)
{
    u_long nonBlocking = blocking ? 0 : 1;
    return ::ioctlsocket(handle, FIONBIO, &nonBlocking);
}

Socket createSocket(int type, int protocol)
{
    if (injectedFailure(seam::Call::CreateSocket))
        return Socket{};
    // Not inherited by processes we start, as SOCK_CLOEXEC does elsewhere.
    const SOCKET handle = ::WSASocketW(AF_INET, type, protocol, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (handle == INVALID_SOCKET) {
        failWithLastError();
        return Socket{};
    }
    if (type == SOCK_DGRAM) {
        // Windows turns an ICMP "port unreachable" for an earlier datagram
        // into WSAECONNRESET on a later receive; a datagram socket has no
        // connection to reset, so that report is switched off.
        BOOL report = FALSE;
        DWORD returned = 0;
        ::WSAIoctl(handle, SIO_UDP_CONNRESET, &report, sizeof report, nullptr, 0, &returned, nullptr, nullptr);
    }
    return Socket{static_cast<NativeSocket>(handle)};
}

// The reference this process holds on the library from its first successful
// start, given back at the end of the process.
struct LibraryReference {
    std::atomic<bool> held{false};
    ~LibraryReference()
    {
        if (held.load())
            ::WSACleanup();
    }
};

LibraryReference library;

} // namespace

bool connectionRefused(int error)
{
    return error == WSAECONNREFUSED;
}

std::string socketErrorText(int error)
{
    return systemMessage(static_cast<unsigned long>(error));
}

int startSocketLibrary()
{
    int error = 0;
    if (injectedFailure(seam::Call::StartUp, &error))
        return error;
    WSADATA data{};
    if (const int started = ::WSAStartup(WantedVersion, &data); started != 0) {
        fail(started);
        return started;
    }
    if (data.wVersion != WantedVersion) {
        ::WSACleanup();
        fail(WSAVERNOTSUPPORTED);
        return WSAVERNOTSUPPORTED;
    }
    // Every start after the first balances itself at once: the library is
    // up for the rest of the process either way.
    if (library.held.exchange(true))
        ::WSACleanup();
    return 0;
}

void Socket::close()
{
    if (valid())
        ::closesocket(handleOf(*this));
    descriptor_ = NoSocket;
}

Socket createUdpSocket()
{
    return createSocket(SOCK_DGRAM, IPPROTO_UDP);
}

Socket createTcpSocket()
{
    return createSocket(SOCK_STREAM, IPPROTO_TCP);
}

int setMulticastTtl(Socket& socket, int ttl)
{
    const DWORD value = static_cast<DWORD>(ttl);
    return setOption(socket, IPPROTO_IP, IP_MULTICAST_TTL, &value, sizeof value);
}

int setMulticastInterface(Socket& socket, std::uint32_t address)
{
    in_addr value{};
    value.s_addr = address;
    return setOption(socket, IPPROTO_IP, IP_MULTICAST_IF, &value, sizeof value);
}

const int SendRefusedByFilter = WSAEACCES;

bool sendMayPassLater(int error)
{
    return error == WSAEACCES || error == WSAENOBUFS || error == WSAEWOULDBLOCK;
}

int reportArrivalAddress(Socket& socket)
{
    const DWORD on = 1;
    return setOption(socket, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
}

int setReceiveBufferSize(Socket& socket, int bytes)
{
    // Windows grants any size asked; the limit of the test seam stands for a
    // host that does not.
    const int limit = seam::receiveBufferLimit();
    const int asked = limit > 0 ? std::min(bytes, limit) : bytes;
    return setOption(socket, SOL_SOCKET, SO_RCVBUF, &asked, sizeof asked);
}

int receiveBufferSize(Socket& socket)
{
    int size = 0;
    int length = sizeof size;
    if (::getsockopt(handleOf(socket), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&size), &length) != 0)
        return failWithLastError();
    return size;
}

int bindTo(Socket& socket, std::uint32_t address, std::uint16_t port)
{
    if (injectedFailure(seam::Call::Bind))
        return -1;
    const sockaddr_in local = socketAddress(address, port);
    if (::bind(handleOf(socket), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
        return failWithLastError();
    return 0;
}

std::uint32_t routedSourceAddress(std::uint32_t address, std::uint16_t port)
{
    // Connecting a datagram socket sends nothing; it only asks the routes.
    Socket probe(static_cast<NativeSocket>(::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP)));
    if (!probe.valid())
        return 0;
    const sockaddr_in target = socketAddress(address, port);
    if (::connect(handleOf(probe), reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0)
        return 0;
    sockaddr_in local{};
    int size = sizeof local;
    if (::getsockname(handleOf(probe), reinterpret_cast<sockaddr*>(&local), &size) != 0)
        return 0;
    return local.sin_addr.s_addr;
}

long sendTo(Socket& socket, std::span<const std::uint8_t> bytes, std::uint32_t address, std::uint16_t port)
{
    const sockaddr_in target = socketAddress(address, port);
    const int sent =
        ::sendto(handleOf(socket), reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), 0,
                 reinterpret_cast<const sockaddr*>(&target), sizeof target);
    if (sent == SOCKET_ERROR)
        return failWithLastError();
    return sent;
}

long receive(Socket& socket, std::span<std::uint8_t> into, std::uint32_t* senderAddress)
{
    sockaddr_in sender{};
    int senderSize = sizeof sender;
    const int received =
        ::recvfrom(handleOf(socket), reinterpret_cast<char*>(into.data()), static_cast<int>(into.size()), 0,
                   reinterpret_cast<sockaddr*>(&sender), &senderSize);
    // A longer datagram fills `into` and reports WSAEMSGSIZE; its rest is
    // gone, as elsewhere, and what fitted is what was received.
    const bool cut = received == SOCKET_ERROR && WSAGetLastError() == WSAEMSGSIZE;
    if (received == SOCKET_ERROR && !cut)
        return failWithLastError();
    if (senderAddress)
        *senderAddress = sender.sin_family == AF_INET ? sender.sin_addr.s_addr : 0;
    return cut ? static_cast<long>(into.size()) : received;
}

std::size_t discardWaiting(Socket& socket, std::size_t limit)
{
    std::size_t dropped = 0;
    char scratch = 0;
    for (std::size_t attempt = 0; attempt < limit && readableNow(socket); ++attempt) {
        // A short read drops the whole datagram (and says WSAEMSGSIZE).
        const int read = ::recv(handleOf(socket), &scratch, sizeof scratch, 0);
        if (read >= 0 || WSAGetLastError() == WSAEMSGSIZE)
            ++dropped;
        // Any other failure has consumed a pending socket error: go on.
    }
    return dropped;
}

int waitReadable(Socket& socket, std::chrono::milliseconds timeout)
{
    bool failed = false;
    // An error condition counts as readable: the receive that follows reports it.
    return selectFor(socket, Readiness::Readable, timeout, failed);
}

int waitWritable(Socket& socket, std::chrono::milliseconds timeout)
{
    bool failed = false;
    const int ready = selectFor(socket, Readiness::Writable, timeout, failed);
    if (ready > 0 && failed) {
        const int error = pendingError(handleOf(socket));
        return fail(error != 0 ? error : WSAENOTCONN);
    }
    return ready;
}

int connectTo(Socket& socket, std::uint32_t address, std::uint16_t port, std::chrono::milliseconds timeout)
{
    if (!socket.valid())
        return fail(WSAENOTSOCK);
    const SOCKET handle = handleOf(socket);
    if (setBlocking(handle, false) != 0)
        return failWithLastError();

    const sockaddr_in target = socketAddress(address, port);
    int result = 0;
    if (::connect(handle, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
        if (WSAGetLastError() != WSAEWOULDBLOCK) {
            result = failWithLastError();
        } else {
            bool failed = false;
            const int ready = selectFor(socket, Readiness::Writable, timeout, failed);
            if (ready == 0) {
                result = fail(WSAETIMEDOUT);
            } else if (ready > 0) {
                const int error = pendingError(handle);
                if (failed || error != 0)
                    result = fail(error != 0 ? error : WSAECONNREFUSED);
            } else {
                result = -1;
            }
        }
    }

    // Back to blocking, as the caller created it; ioctlsocket leaves lastSocketError alone.
    setBlocking(handle, true);
    return result;
}

} // namespace quillmere::platform
