/*
 * Appends a datagram to the next free slot of a batch without a socket, cutting it to the slot
 * size, and refuses it when all slots are taken.
 */
#include "platform/datagram_batch.h"

#include <algorithm>

namespace quillmere::platform {

bool DatagramBatch::add(std::span<const std::uint8_t> datagram, std::uint32_t arrivedAt)
{
    if (received_ == capacity())
        return false;
    const std::size_t length = std::min(datagram.size(), slotSize_);
    std::copy_n(datagram.begin(), length, slots_.begin() + static_cast<std::ptrdiff_t>(received_ * slotSize_));
    arrivedAt_[received_] = arrivedAt;
    lengths_[received_++] = length;
    return true;
}

} // namespace quillmere::platform
