#include "platform/datagram_batch.h"

#include <winsock2.h>

#include "platform/socket_error.h"

namespace quillmere::platform {

// Winsock takes one datagram per call, into the slot itself.
struct DatagramBatch::Headers {};

DatagramBatch::DatagramBatch(std::size_t capacity, std::size_t slotSize)
    : slotSize_(slotSize), slots_(capacity * slotSize), lengths_(capacity), headers_(std::make_unique<Headers>())
{
}

DatagramBatch::~DatagramBatch() = default;

int DatagramBatch::receiveWaiting(Socket& socket)
{
    received_ = 0;
    const auto handle = static_cast<SOCKET>(socket.descriptor());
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
        const int taken = ::recv(handle, slot, static_cast<int>(slotSize_), 0);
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
