/*
 * Linux implementation of the devices' socket: a UDP socket for the datagrams and an event
 * descriptor for wake(), both watched by one poll call. After a successful open(), a caller
 * alternates wait() with receive() until nothing is left, and answers with send(). wake() ends the
 * waiting for good, until close() and a new open().
 */
#include "tools/devsim/device_socket.h"

#include <cerrno>
#include <cstring>

#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/ipv4.h"
#include "platform/socket.h"
#include "protocol/message.h"

namespace quillmere::devsim {

namespace {

// Requests queued while the devices answer a burst.
constexpr int RequestQueueBytes = 1 << 20;

std::string errorText(int error)
{
    return std::strerror(error);
}

// Only the port is converted, since Peer already holds the address in network byte order.
sockaddr_in socketAddress(const Peer& peer)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(peer.port);
    address.sin_addr.s_addr = peer.address;
    return address;
}

} // namespace

struct DeviceSocket::Handle {
    platform::Socket socket;
    // -1 means no descriptor is open, which close() relies on.
    int wake = -1;
};

DeviceSocket::DeviceSocket() : handle_(std::make_unique<Handle>())
{
}

DeviceSocket::~DeviceSocket()
{
    close();
}

bool DeviceSocket::open(const std::string& link, std::string& error)
{
    Handle& h = *handle_;
    const unsigned index = if_nametoindex(link.c_str());
    if (index == 0) {
        error = "no link named \"" + link + "\" to hear the discovery group on";
        return false;
    }
    h.socket = platform::Socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!h.socket.valid()) {
        error = "cannot make a UDP socket: " + errorText(errno);
        return false;
    }
    const int on = 1;
    const int off = 0;
    // Has to come before bind, which is where it takes effect: other sockets that set it too can
    // then share the port.
    setsockopt(h.socket.descriptor(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in local = socketAddress({htonl(INADDR_ANY), DiscoveryPort});
    if (::bind(h.socket.descriptor(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        error = "cannot listen on UDP port " + std::to_string(DiscoveryPort) + ": " + errorText(errno);
        return false;
    }
    setsockopt(h.socket.descriptor(), IPPROTO_IP, IP_MULTICAST_ALL, &off, sizeof off);
    ip_mreqn join{};
    join.imr_multiaddr.s_addr = *platform::networkOrderFromDottedQuad(DiscoveryGroup);
    join.imr_ifindex = static_cast<int>(index);
    if (setsockopt(h.socket.descriptor(), IPPROTO_IP, IP_ADD_MEMBERSHIP, &join, sizeof join) != 0) {
        error = std::string("cannot join ") + DiscoveryGroup + " on " + link + ": " + errorText(errno);
        return false;
    }
    // The system may grant less than this without reporting a failure.
    setsockopt(h.socket.descriptor(), SOL_SOCKET, SO_RCVBUF, &RequestQueueBytes, sizeof RequestQueueBytes);
    h.wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (h.wake < 0) {
        error = "cannot make an event descriptor: " + errorText(errno);
        return false;
    }
    return true;
}

void DeviceSocket::close()
{
    handle_->socket.close();
    if (handle_->wake >= 0)
        ::close(handle_->wake);
    // Makes a second close() harmless, such as the destructor's after an explicit one: the number
    // may by then belong to another descriptor.
    handle_->wake = -1;
}

bool DeviceSocket::wait(int timeoutMs)
{
    pollfd watched[2] = {{handle_->socket.descriptor(), POLLIN, 0}, {handle_->wake, POLLIN, 0}};
    // A signal that interrupts the poll counts as an ordinary return, as does a timeout, so true
    // does not promise a datagram.
    if (::poll(watched, 2, timeoutMs) < 0 && errno != EINTR)
        return false;
    // The event counter is not read back anywhere, so after one wake() it stays set and later
    // waits return false at once, even with datagrams queued.
    return watched[1].revents == 0;
}

void DeviceSocket::wake()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(handle_->wake, &one, sizeof one);
}

long DeviceSocket::receive(std::span<std::uint8_t> into, Peer& from)
{
    sockaddr_in sender{};
    socklen_t senderSize = sizeof sender;
    // MSG_TRUNC makes the result the datagram's full size: 2000 bytes into a buffer of 1500 give
    // 2000, so a caller must limit its reading to the buffer. MSG_DONTWAIT gives -1 in place of
    // blocking.
    const ssize_t size = ::recvfrom(handle_->socket.descriptor(), into.data(), into.size(), MSG_DONTWAIT | MSG_TRUNC,
                                    reinterpret_cast<sockaddr*>(&sender), &senderSize);
    // Written even when nothing was received; the address and port are then 0.
    from = {sender.sin_addr.s_addr, ntohs(sender.sin_port)};
    return size;
}

void DeviceSocket::send(std::span<const std::uint8_t> bytes, const Peer& to)
{
    const sockaddr_in target = socketAddress(to);
    ::sendto(handle_->socket.descriptor(), bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&target),
             sizeof target);
}

} // namespace quillmere::devsim
