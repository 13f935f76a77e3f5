#include "platform/datagram_batch.h"

#include <cstring>

#include <winsock2.h>
#include <ws2tcpip.h>
#include <mswsock.h>

#include "platform/socket_error.h"

namespace quillmere::platform {

namespace {

// WSARecvMsg is reached through a pointer the socket hands out; null where
// the provider has none, and then datagrams arrive without their address.
LPFN_WSARECVMSG recvMsgOf(SOCKET handle)
{
    GUID id = WSAID_WSARECVMSG;
    LPFN_WSARECVMSG function = nullptr;
    DWORD returned = 0;
    if (::WSAIoctl(handle, SIO_GET_EXTENSION_FUNCTION_POINTER, &id, sizeof id, &function, sizeof function, &returned,
                   nullptr, nullptr)
        != 0)
        return nullptr;
    return function;
}

std::uint32_t arrivalAddress(WSAMSG& message)
{
    for (WSACMSGHDR* control = WSA_CMSG_FIRSTHDR(&message); control != nullptr;
         control = WSA_CMSG_NXTHDR(&message, control)) {
        if (control->cmsg_level == IPPROTO_IP && control->cmsg_type == IP_PKTINFO) {
            IN_PKTINFO info{};
            std::memcpy(&info, WSA_CMSG_DATA(control), sizeof info);
            return info.ipi_addr.s_addr;
        }
    }
    return 0;
}

// One datagram into `slot`: its length, or SOCKET_ERROR.
int receiveOne(SOCKET handle, LPFN_WSARECVMSG recvMsg, char* slot, std::size_t slotSize, std::uint32_t& arrivedAt)
{
    arrivedAt = 0;
    if (recvMsg == nullptr)
        return ::recv(handle, slot, static_cast<int>(slotSize), 0);
    char control[WSA_CMSG_SPACE(sizeof(IN_PKTINFO))]{};
    WSABUF buffer{static_cast<ULONG>(slotSize), slot};
    sockaddr_in sender{};
    WSAMSG message{};
    message.name = reinterpret_cast<sockaddr*>(&sender);
    message.namelen = sizeof sender;
    message.lpBuffers = &buffer;
    message.dwBufferCount = 1;
    message.Control = {sizeof control, control};
    DWORD taken = 0;
    if (recvMsg(handle, &message, &taken, nullptr, nullptr) == SOCKET_ERROR)
        return SOCKET_ERROR;
    arrivedAt = arrivalAddress(message);
    return static_cast<int>(taken);
}

} // namespace

// Winsock takes one datagram per call, into the slot itself.
struct DatagramBatch::Headers {};

DatagramBatch::DatagramBatch(std::size_t capacity, std::size_t slotSize)
    : slotSize_(slotSize), slots_(capacity * slotSize), lengths_(capacity), arrivedAt_(capacity),
      headers_(std::make_unique<Headers>())
{
}

DatagramBatch::~DatagramBatch() = default;

int DatagramBatch::receiveWaiting(Socket& socket)
{
    received_ = 0;
    const auto handle = static_cast<SOCKET>(socket.descriptor());
    const LPFN_WSARECVMSG recvMsg = recvMsgOf(handle);
    while (received_ < lengths_.size()) {
        // Only what is already waiting: a zero wait before each receive.
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(handle, &readable);
        timeval now{0, 0};
        const int ready = ::select(0, &readable, nullptr, nullptr, &now);
        if (ready == SOCKET_ERROR)
            return received_ > 0 ? static_cast<int>(received_) : failSocketCall(WSAGetLastError());
        if (ready == 0)
            break;
        char* slot = reinterpret_cast<char*>(slots_.data() + received_ * slotSize_);
        const int taken = receiveOne(handle, recvMsg, slot, slotSize_, arrivedAt_[received_]);
        if (taken == SOCKET_ERROR) {
            const int error = WSAGetLastError();
            // A longer datagram filled its slot; the rest is lost, as elsewhere.
            if (error != WSAEMSGSIZE)
                return received_ > 0 ? static_cast<int>(received_) : failSocketCall(error);
            lengths_[received_++] = slotSize_;
            continue;
        }
        lengths_[received_++] = static_cast<std::size_t>(taken);
    }
    return static_cast<int>(received_);
}

} // namespace quillmere::platform
