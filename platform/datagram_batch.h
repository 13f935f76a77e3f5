#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/socket.h"

namespace quillmere::platform {

// Datagrams taken from a socket together: one system call takes up to
// `capacity` of those already waiting, each into a slot of `slotSize` bytes
// (the rest of a longer one is lost, as with receive()). A burst of thousands
// of replies is then drained at a fraction of the cost of a call per datagram.
// Winsock has no such call; there the batch is a loop of receives.
// Each datagram also says at which local address it arrived (the receiving
// adapter), once the socket was asked to tell it: see receiveArrivalAddress().
class DatagramBatch {
public:
    DatagramBatch(std::size_t capacity, std::size_t slotSize);
    ~DatagramBatch();
    DatagramBatch(const DatagramBatch&) = delete;
    DatagramBatch& operator=(const DatagramBatch&) = delete;

    // Takes the datagrams already waiting, never waiting for one: the number
    // taken (0 when none was waiting), or -1 (see lastSocketError).
    int receiveWaiting(Socket& socket);

    // For a source other than a socket: empties the batch, then copies
    // datagrams into it one by one, each cut to the slot size as above.
    // add() returns false, taking nothing, once the batch is full.
    void clear() { received_ = 0; }
    bool add(std::span<const std::uint8_t> datagram, std::uint32_t arrivedAt = 0);

    // The datagrams of the last receiveWaiting, in the order they arrived;
    // valid until the next one.
    std::size_t size() const { return received_; }
    std::size_t capacity() const { return lengths_.size(); }
    std::span<const std::uint8_t> operator[](std::size_t index) const
    {
        return {slots_.data() + index * slotSize_, lengths_[index]};
    }
    // The local address (network order) the datagram at `index` was sent to,
    // that is the adapter it came in on; 0 when the system did not say.
    std::uint32_t arrivedAt(std::size_t index) const { return arrivedAt_[index]; }

private:
    // What the system's batch call needs beside the slots.
    struct Headers;

    std::size_t slotSize_;
    std::vector<std::uint8_t> slots_;
    std::vector<std::size_t> lengths_;
    std::vector<std::uint32_t> arrivedAt_;
    std::unique_ptr<Headers> headers_;
    std::size_t received_ = 0;
};

} // namespace quillmere::platform
