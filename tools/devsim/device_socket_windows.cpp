/*
 * Windows implementation of the devices' socket: a UDP socket tied to one event for arriving
 * datagrams, and a second event for wake(). wait() watches both events and receive() then takes
 * datagrams without blocking, until it returns -1. A wake() lasts until close() and a new open(),
 * because its event is not reset.
 */
#include "tools/devsim/device_socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <netioapi.h>

#include "platform/ipv4.h"
#include "platform/socket.h"
#include "platform/wide_text.h"
#include "protocol/message.h"

namespace quillmere::devsim {

namespace {

constexpr char LoopbackLink[] = "lo";
// Requests queued while the devices answer a burst.
constexpr int RequestQueueBytes = 1 << 20;

std::string errorText(int error)
{
    return platform::systemErrorText(static_cast<unsigned long>(error));
}

sockaddr_in socketAddress(const Peer& peer)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(peer.port);
    address.sin_addr.s_addr = peer.address;
    return address;
}

SOCKET nativeOf(const platform::Socket& socket)
{
    return static_cast<SOCKET>(socket.descriptor());
}

} // namespace

struct DeviceSocket::Handle {
    platform::Socket socket;
    // WSA_INVALID_EVENT stands for no event, both before open() and after close().
    WSAEVENT readable = WSA_INVALID_EVENT;
    WSAEVENT wake = WSA_INVALID_EVENT;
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
    // Comes before the other socket calls, since Winsock refuses them until it has been started.
    if (const int failed = platform::startSocketLibrary(); failed != 0) {
        error = "cannot start the socket library: " + errorText(failed);
        return false;
    }
    // The group is joined on the link by its index; Linux's name for the
    // loopback link stands for Windows' own, known by its address.
    in_addr on{};
    // The membership request below has a single field for the link, which takes either an address
    // of the link or its index.
    if (link == LoopbackLink) {
        on.s_addr = htonl(INADDR_LOOPBACK);
    } else if (const unsigned long index = if_nametoindex(link.c_str()); index != 0) {
        // Windows reads an address of the form 0.x.x.x in this field as a link index in network
        // byte order: index 12 is written as 0.0.0.12.
        on.s_addr = htonl(index);
    } else {
        error = "no link named \"" + link + "\" to hear the discovery group on";
        return false;
    }
    h.socket = platform::Socket(static_cast<platform::NativeSocket>(::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP)));
    if (!h.socket.valid()) {
        error = "cannot make a UDP socket: " + errorText(WSAGetLastError());
        return false;
    }
    const SOCKET native = nativeOf(h.socket);
    const BOOL yes = TRUE;
    // Takes effect at bind, so it has to be set before that call.
    setsockopt(native, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&yes), sizeof yes);
    const sockaddr_in local = socketAddress({htonl(INADDR_ANY), DiscoveryPort});
    if (::bind(native, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        error = "cannot listen on UDP port " + std::to_string(DiscoveryPort) + ": " + errorText(WSAGetLastError());
        return false;
    }
    // Windows hands a socket the group's datagrams only from the link it joined on.
    ip_mreq join{};
    join.imr_multiaddr.s_addr = *platform::networkOrderFromDottedQuad(DiscoveryGroup);
    join.imr_interface = on;
    if (setsockopt(native, IPPROTO_IP, IP_ADD_MEMBERSHIP, reinterpret_cast<const char*>(&join), sizeof join) != 0) {
        error = std::string("cannot join ") + DiscoveryGroup + " on " + link + ": " + errorText(WSAGetLastError());
        return false;
    }
    setsockopt(native, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&RequestQueueBytes),
               sizeof RequestQueueBytes);
    // Both events start unset and stay set until reset by hand. If only one can be made, it stays
    // in the handle for close() to free.
    h.readable = WSACreateEvent();
    h.wake = WSACreateEvent();
    // Also makes the socket non-blocking, as receive() wants it.
    if (h.readable == WSA_INVALID_EVENT || h.wake == WSA_INVALID_EVENT
        || WSAEventSelect(native, h.readable, FD_READ) != 0) {
        error = "cannot make an event: " + errorText(WSAGetLastError());
        return false;
    }
    return true;
}

void DeviceSocket::close()
{
    Handle& h = *handle_;
    // The socket goes first, which ends its tie to the readable event before that event is closed.
    // Each event is then marked invalid, so a second close() does nothing to it.
    h.socket.close();
    for (WSAEVENT* event : {&h.readable, &h.wake}) {
        if (*event != WSA_INVALID_EVENT)
            WSACloseEvent(*event);
        *event = WSA_INVALID_EVENT;
    }
}

bool DeviceSocket::wait(int timeoutMs)
{
    // When both events are set, the wait reports the one with the lower index, so with wake in
    // front a stop is not held up by a steady stream of datagrams.
    const WSAEVENT events[2] = {handle_->wake, handle_->readable};
    const DWORD result =
        WSAWaitForMultipleEvents(2, events, FALSE, timeoutMs < 0 ? WSA_INFINITE : DWORD(timeoutMs), FALSE);
    // A timeout is neither of these results and falls through to true, so the caller may find
    // nothing to receive.
    if (result == WSA_WAIT_EVENT_0 || result == WSA_WAIT_FAILED)
        return false;
    // Reset before the datagrams are taken: one that comes meanwhile sets it again.
    WSAResetEvent(handle_->readable);
    // Winsock signals FD_READ again only after a receive call, so the caller has to go on to
    // receive() before it can count on being woken by further datagrams.
    return true;
}

void DeviceSocket::wake()
{
    // The event is not reset by wait(), so a wake() made before the wait begins is not lost, and
    // each later wait also returns false.
    WSASetEvent(handle_->wake);
}

long DeviceSocket::receive(std::span<std::uint8_t> into, Peer& from)
{
    sockaddr_in sender{};
    int senderSize = sizeof sender;
    const int size = ::recvfrom(nativeOf(handle_->socket), reinterpret_cast<char*>(into.data()),
                                static_cast<int>(into.size()), 0, reinterpret_cast<sockaddr*>(&sender), &senderSize);
    // Filled in even when no datagram was waiting; the address and port are then 0.
    from = {sender.sin_addr.s_addr, ntohs(sender.sin_port)};
    // Larger than `into`: its first bytes, which is all there is to log.
    if (size < 0 && WSAGetLastError() == WSAEMSGSIZE)
        return static_cast<long>(into.size());
    // With nothing waiting, recvfrom fails with SOCKET_ERROR, which is -1, the value that tells
    // the caller to stop.
    return size;
}

void DeviceSocket::send(std::span<const std::uint8_t> bytes, const Peer& to)
{
    const sockaddr_in target = socketAddress(to);
    ::sendto(nativeOf(handle_->socket), reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), 0,
             reinterpret_cast<const sockaddr*>(&target), sizeof target);
}

} // namespace quillmere::devsim
