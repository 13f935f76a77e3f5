#include "platform/datagram_batch.h"

#include <cerrno>

#include <sys/socket.h>

#include "platform/socket_error.h"

namespace quillmere::platform {

struct DatagramBatch::Headers {
    std::vector<mmsghdr> messages;
    std::vector<iovec> slots;
};

DatagramBatch::DatagramBatch(std::size_t capacity, std::size_t slotSize)
    : slotSize_(slotSize), slots_(capacity * slotSize), lengths_(capacity), headers_(std::make_unique<Headers>())
{
    headers_->messages.resize(capacity);
    headers_->slots.resize(capacity);
}

DatagramBatch::~DatagramBatch() = default;

int DatagramBatch::receiveWaiting(Socket& socket)
{
    received_ = 0;
    auto& [messages, slots] = *headers_;
    // The kernel writes the lengths into the headers, so each call starts them afresh.
    for (std::size_t i = 0; i < messages.size(); ++i) {
        slots[i] = {slots_.data() + i * slotSize_, slotSize_};
        messages[i] = {};
        messages[i].msg_hdr.msg_iov = &slots[i];
        messages[i].msg_hdr.msg_iovlen = 1;
    }
    for (;;) {
        const int taken = ::recvmmsg(socket.descriptor(), messages.data(), static_cast<unsigned>(messages.size()),
                                     MSG_DONTWAIT, nullptr);
        if (taken >= 0) {
            received_ = static_cast<std::size_t>(taken);
            for (std::size_t i = 0; i < received_; ++i)
                lengths_[i] = messages[i].msg_len;
            return taken;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        if (errno != EINTR)
            return failSocketCall(errno);
    }
}

} // namespace quillmere::platform
