/*
 * Carries out the IPv4 socket calls with the POSIX API. Calls that return -1 first record the
 * cause for this thread, either from errno or from a failure a test injected. Both waits and the
 * connection attempt rest on one poll loop with a fixed deadline, and a socket error the kernel
 * holds back is fetched with SO_ERROR. Sends and receives that a signal interrupts are started
 * again.
 */
#include "platform/socket.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/socket_error.h"
#include "platform/socket_seam.h"

namespace quillmere::platform {

namespace {

using Clock = std::chrono::steady_clock;

int fail(int error)
{
    return failSocketCall(error);
}

int failWithErrno()
{
    // errno must be read before any other library call can change it, so this belongs directly
    // after the call that failed.
    return fail(errno);
}

sockaddr_in socketAddress(std::uint32_t address, std::uint16_t port)
{
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_port = htons(port);
    result.sin_addr.s_addr = address;
    return result;
}

int setIpOption(Socket& socket, int level, int name, const void* value, socklen_t size)
{
    // Asked before the system call, so an injected failure leaves the socket's options as they
    // were.
    if (injectedFailure(seam::Call::SetOption))
        return -1;
    if (::setsockopt(socket.descriptor(), level, name, value, size) != 0)
        return failWithErrno();
    return 0;
}

int toPollTimeout(Clock::duration left)
{
    // Rounded up, so that 0.4 ms left waits 1 ms; rounding down would give 0 and end the wait
    // early. The clamp keeps a deadline already past at 0, because poll() takes a negative
    // time-out as "wait forever".
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return static_cast<int>(std::clamp<long long>(ms, 0, 0x7FFFFFFF));
}

// poll() for one event, resumed with the time left when a signal interrupts
// it. >0 when the event (or an error condition) is there, 0 on time-out.
int pollFor(int descriptor, short events, std::chrono::milliseconds timeout, short& returned)
{
    if (descriptor < 0)
        return fail(EBADF);
    // The deadline is fixed once, so repeated signals cannot stretch the wait: with 100 ms asked
    // and a signal after 30, the next poll gets about 70. A negative time-out counts as 0, a
    // single look.
    const auto deadline = Clock::now() + std::max(timeout, std::chrono::milliseconds(0));
    for (;;) {
        pollfd entry{descriptor, events, 0};
        const int ready = ::poll(&entry, 1, toPollTimeout(deadline - Clock::now()));
        if (ready > 0) {
            returned = entry.revents;
            // poll() counts a descriptor that is not open as ready, so without this check the
            // caller would take it for an event.
            if (entry.revents & POLLNVAL)
                return fail(EBADF);
            return ready;
        }
        if (ready == 0)
            return 0;
        if (errno != EINTR)
            return failWithErrno();
        if (Clock::now() >= deadline)
            return 0;
    }
}

// Gives the error the kernel holds for the socket, or 0 for none. Reading SO_ERROR also clears it,
// so a caller has to keep the value. If the query itself fails, its own errno is returned in the
// same way.
int pendingError(int descriptor)
{
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
        return errno;
    return error;
}

Socket createSocket(int type)
{
    if (injectedFailure(seam::Call::CreateSocket))
        return Socket{};
    // SOCK_CLOEXEC sets the flag as the socket is made, leaving no moment in which another
    // thread's fork and exec could pass the descriptor on.
    const int descriptor = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (descriptor < 0)
        failWithErrno();
    return Socket{descriptor};
}

} // namespace

bool connectionRefused(int error)
{
    return error == ECONNREFUSED;
}

std::string socketErrorText(int error)
{
    return std::strerror(error);
}

int startSocketLibrary()
{
    int error = 0;
    // The error code itself is returned here, not the usual -1.
    if (injectedFailure(seam::Call::StartUp, &error))
        return error;
    return 0;
}

void Socket::close()
{
    // Not retried on EINTR: on Linux the descriptor is gone either way.
    if (descriptor_ >= 0)
        ::close(descriptor_);
    // Makes a second close harmless: the destructor after an explicit close() finds -1 and leaves
    // alone a descriptor number the system may have given out again.
    descriptor_ = NoSocket;
}

Socket createUdpSocket()
{
    return createSocket(SOCK_DGRAM);
}

Socket createTcpSocket()
{
    return createSocket(SOCK_STREAM);
}

int setMulticastTtl(Socket& socket, int ttl)
{
    return setIpOption(socket, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
}

int setMulticastInterface(Socket& socket, std::uint32_t address)
{
    in_addr value{};
    value.s_addr = address;
    return setIpOption(socket, IPPROTO_IP, IP_MULTICAST_IF, &value, sizeof value);
}

const int SendRefusedByFilter = EPERM;

bool sendMayPassLater(int error)
{
    return error == EPERM || error == EACCES || error == ENOBUFS || error == EAGAIN || error == EWOULDBLOCK;
}

int reportArrivalAddress(Socket& socket)
{
    const int on = 1;
    return setIpOption(socket, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
}

int setReceiveBufferSize(Socket& socket, int bytes)
{
    // A limit set by a test cuts the request and also rules out the forced attempt below. With a
    // limit of 200000, asking for 1000000 requests 200000 and still returns 0. The result of the
    // forced attempt is not checked either, so success does not promise the full size;
    // receiveBufferSize() tells what was granted.
    const int limit = seam::receiveBufferLimit();
    const int asked = limit > 0 ? std::min(bytes, limit) : bytes;
    if (setIpOption(socket, SOL_SOCKET, SO_RCVBUF, &asked, sizeof asked) != 0)
        return -1;
    // The kernel caps SO_RCVBUF at net.core.rmem_max (and reports twice what it
    // grants). A privileged process may go past the cap; others keep what they got.
    if (receiveBufferSize(socket) / 2 < bytes && limit == 0)
        ::setsockopt(socket.descriptor(), SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes);
    return 0;
}

int receiveBufferSize(Socket& socket)
{
    int size = 0;
    socklen_t length = sizeof size;
    if (::getsockopt(socket.descriptor(), SOL_SOCKET, SO_RCVBUF, &size, &length) != 0)
        return failWithErrno();
    return size;
}

int bindTo(Socket& socket, std::uint32_t address, std::uint16_t port)
{
    if (injectedFailure(seam::Call::Bind))
        return -1;
    const sockaddr_in local = socketAddress(address, port);
    if (::bind(socket.descriptor(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
        return failWithErrno();
    return 0;
}

// Lets the system pick a source address for the target and reads it back from a throwaway socket,
// which closes itself on return. The probe uses the system calls directly, so it neither meets
// injected failures nor changes lastSocketError().
std::uint32_t routedSourceAddress(std::uint32_t address, std::uint16_t port)
{
    // Connecting a datagram socket sends nothing; it only asks the routes.
    Socket probe(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!probe.valid())
        return 0;
    const sockaddr_in target = socketAddress(address, port);
    if (::connect(probe.descriptor(), reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0)
        return 0;
    // After the connect, the socket's local address is the one the chosen route sends from.
    sockaddr_in local{};
    socklen_t size = sizeof local;
    if (::getsockname(probe.descriptor(), reinterpret_cast<sockaddr*>(&local), &size) != 0)
        return 0;
    return local.sin_addr.s_addr;
}

long sendTo(Socket& socket, std::span<const std::uint8_t> bytes, std::uint32_t address, std::uint16_t port)
{
    const sockaddr_in target = socketAddress(address, port);
    for (;;) {
        const ssize_t sent = ::sendto(socket.descriptor(), bytes.data(), bytes.size(), MSG_NOSIGNAL,
                                      reinterpret_cast<const sockaddr*>(&target), sizeof target);
        if (sent >= 0)
            return static_cast<long>(sent);
        if (errno != EINTR)
            return failWithErrno();
    }
}

long receive(Socket& socket, std::span<std::uint8_t> into, std::uint32_t* senderAddress)
{
    for (;;) {
        // Set up anew for each try, since recvfrom() overwrites the size with the length of the
        // address it stored.
        sockaddr_in sender{};
        socklen_t senderSize = sizeof sender;
        const ssize_t received = ::recvfrom(socket.descriptor(), into.data(), into.size(), 0,
                                            reinterpret_cast<sockaddr*>(&sender), &senderSize);
        // Zero is a success too: a datagram may be empty.
        if (received >= 0) {
            if (senderAddress)
                *senderAddress = sender.sin_family == AF_INET ? sender.sin_addr.s_addr : 0;
            return static_cast<long>(received);
        }
        if (errno != EINTR)
            return failWithErrno();
    }
}

std::size_t discardWaiting(Socket& socket, std::size_t limit)
{
    std::size_t dropped = 0;
    std::uint8_t scratch = 0;
    // The limit counts attempts, not drops, so a socket that keeps reporting errors ends the loop
    // as well. With a limit of 5 and two datagrams waiting, the third read finds nothing and the
    // result is 2. MSG_DONTWAIT keeps that last read from blocking.
    for (std::size_t attempt = 0; attempt < limit; ++attempt) {
        // A short read drops the whole datagram.
        if (::recv(socket.descriptor(), &scratch, sizeof scratch, MSG_DONTWAIT) >= 0) {
            ++dropped;
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EBADF || errno == ENOTSOCK)
            break;
        // EINTR, or a pending socket error that this read has consumed: go on.
    }
    return dropped;
}

int waitReadable(Socket& socket, std::chrono::milliseconds timeout)
{
    short returned = 0;
    // An error condition counts as readable: the receive that follows reports it.
    return pollFor(socket.descriptor(), POLLIN, timeout, returned);
}

int waitWritable(Socket& socket, std::chrono::milliseconds timeout)
{
    short returned = 0;
    const int ready = pollFor(socket.descriptor(), POLLOUT, timeout, returned);
    // poll() also wakes for an error or hang-up. Without POLLOUT nothing can be written, so this
    // becomes a failure, with ENOTCONN standing in when the socket holds no error of its own.
    if (ready > 0 && (returned & POLLOUT) == 0) {
        const int error = pendingError(socket.descriptor());
        return fail(error != 0 ? error : ENOTCONN);
    }
    return ready;
}

// Makes the socket non-blocking, starts the connection, waits for it with poll() and then asks the
// socket how it ended. A blocking connect() would wait as long as the system likes, whatever the
// time-out.
int connectTo(Socket& socket, std::uint32_t address, std::uint16_t port, std::chrono::milliseconds timeout)
{
    const int descriptor = socket.descriptor();
    if (descriptor < 0)
        return fail(EBADF);
    // Kept whole, so that the restore at the end brings back the other status flags too.
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags | O_NONBLOCK) != 0)
        return failWithErrno();

    const sockaddr_in target = socketAddress(address, port);
    int result = 0;
    if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
        // After EINTR the attempt goes on in the background, as with EINPROGRESS, so both are
        // waited for; a second connect() would fail with EALREADY.
        if (errno != EINPROGRESS && errno != EINTR) {
            result = failWithErrno();
        } else {
            short returned = 0;
            const int ready = pollFor(descriptor, POLLOUT, timeout, returned);
            if (ready == 0) {
                // The kernel's attempt is not called off by this, so the socket should be closed
                // and not used for another try.
                result = fail(ETIMEDOUT);
            } else if (ready > 0) {
                // Being writable only means that the attempt is over. SO_ERROR tells how: 0 when
                // connected, or a code such as ECONNREFUSED.
                const int error = pendingError(descriptor);
                if (error != 0)
                    result = fail(error);
            } else {
                // pollFor() has already recorded its error.
                result = -1;
            }
        }
    }

    // Back to blocking, as the caller created it; fcntl leaves lastSocketError alone.
    ::fcntl(descriptor, F_SETFL, flags);
    return result;
}

} // namespace quillmere::platform
