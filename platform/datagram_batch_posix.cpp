/*
 * Fills a batch from a socket with one recvmmsg call. Each message header points at its own slot
 * and its own control buffer, so the kernel writes payloads straight into the batch's storage. The
 * lengths and arrival addresses are then copied out of the headers for the taken datagrams only.
 */
#include "platform/datagram_batch.h"

#include <cerrno>
#include <cstring>

#include <netinet/in.h>
#include <sys/socket.h>

#include "platform/socket_error.h"

namespace quillmere::platform {

namespace {

// Room for the one control message asked for, the receiving interface.
constexpr std::size_t ControlSize = CMSG_SPACE(sizeof(in_pktinfo));

std::uint32_t arrivalAddress(msghdr& header)
{
    for (cmsghdr* control = CMSG_FIRSTHDR(&header); control != nullptr; control = CMSG_NXTHDR(&header, control)) {
        if (control->cmsg_level == IPPROTO_IP && control->cmsg_type == IP_PKTINFO) {
            in_pktinfo info{};
            // Copied out because the control data need not be aligned for an in_pktinfo.
            std::memcpy(&info, CMSG_DATA(control), sizeof info);
            // The local address, which stays the adapter's own even when the datagram was sent to
            // a broadcast address.
            return info.ipi_spec_dst.s_addr;
        }
    }
    return 0;
}

} // namespace

// The member order matters: receiveWaiting unpacks them by position.
struct DatagramBatch::Headers {
    std::vector<mmsghdr> messages;
    std::vector<iovec> slots;
    std::vector<std::uint8_t> controls;
};

DatagramBatch::DatagramBatch(std::size_t capacity, std::size_t slotSize)
    : slotSize_(slotSize), slots_(capacity * slotSize), lengths_(capacity), arrivedAt_(capacity),
      headers_(std::make_unique<Headers>())
{
    headers_->messages.resize(capacity);
    headers_->slots.resize(capacity);
    headers_->controls.resize(capacity * ControlSize);
}

DatagramBatch::~DatagramBatch() = default;

int DatagramBatch::receiveWaiting(Socket& socket)
{
    received_ = 0;
    auto& [messages, slots, controls] = *headers_;
    // The kernel writes the lengths into the headers, so each call starts them afresh.
    for (std::size_t i = 0; i < messages.size(); ++i) {
        // `slots` holds the iovecs, `slots_` the bytes: with 1500-byte slots, the third starts at
        // byte 3000.
        slots[i] = {slots_.data() + i * slotSize_, slotSize_};
        messages[i] = {};
        messages[i].msg_hdr.msg_iov = &slots[i];
        messages[i].msg_hdr.msg_iovlen = 1;
        messages[i].msg_hdr.msg_control = controls.data() + i * ControlSize;
        messages[i].msg_hdr.msg_controllen = ControlSize;
    }
    for (;;) {
        const int taken = ::recvmmsg(socket.descriptor(), messages.data(), static_cast<unsigned>(messages.size()),
                                     MSG_DONTWAIT, nullptr);
        if (taken >= 0) {
            received_ = static_cast<std::size_t>(taken);
            for (std::size_t i = 0; i < received_; ++i) {
                lengths_[i] = messages[i].msg_len;
                arrivedAt_[i] = arrivalAddress(messages[i].msg_hdr);
            }
            return taken;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        // A signal that interrupts the call before anything was taken just repeats it; other
        // errors are reported.
        if (errno != EINTR)
            return failSocketCall(errno);
    }
}

} // namespace quillmere::platform
