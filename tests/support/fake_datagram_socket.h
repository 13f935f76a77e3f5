#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "platform/datagram_socket.h"
#include "tests/support/table_lock_probe.h"

namespace quillmere::test {

using Datagram = std::vector<std::uint8_t>;

// A DatagramSocket with no network behind it: datagrams a test scripts wait
// to be received, and every call is recorded with what it carried, when it
// came and whether the table lock was held. Waits never wait: a wait with
// nothing to receive times out at once, so a test runs at the engine's speed
// and asserts the timeout asked for rather than the time that passed.
class FakeDatagramSocket : public platform::DatagramSocket {
public:
    enum class Call { SetInterface, Send, Wait, Receive, ReceiveBatch, Discard };

    struct Record {
        Call call;
        std::chrono::steady_clock::time_point at;
        bool tableLockHeld;
        Datagram bytes{};                    // Send: the datagram
        std::uint32_t address = 0;           // Send, SetInterface
        std::uint16_t port = 0;              // Send
        std::chrono::milliseconds timeout{}; // Wait
        long result = 0;                     // what the call returned
    };

    // Whether valid() says the socket exists.
    bool open = true;

    // The datagrams to arrive after each send, given what was sent; unset,
    // nothing answers.
    std::function<std::vector<Datagram>(std::span<const std::uint8_t> sent)> answer;
    // The datagrams to arrive during the n-th wait (from 0), given n; unset,
    // none. They make that wait readable.
    std::function<std::vector<Datagram>(std::size_t wait)> duringWait;

    // Waiting now, after those already waiting.
    void deliver(Datagram datagram);
    // From now on the queue never empties: once the scripted datagrams are
    // taken, every receive finds another `datagram`, as from a sender that
    // refills the socket as fast as it is read.
    void flood(Datagram datagram);
    // Every later call of `call` fails with `error` (0: succeeds again).
    void fail(Call call, int error);

    std::vector<Record> records() const;
    std::vector<Record> records(Call call) const;
    // When each send went out as the engine's clock had it: the sum of the
    // timeouts of the waits that timed out before it (waits take no time here).
    std::vector<std::chrono::milliseconds> sendTimes() const;
    std::size_t waiting() const;

    bool valid() const override { return open; }
    int setMulticastInterface(std::uint32_t address) override;
    long sendTo(std::span<const std::uint8_t> bytes, std::uint32_t address, std::uint16_t port) override;
    int waitReadable(std::chrono::milliseconds timeout) override;
    long receive(std::span<std::uint8_t> into) override;
    int receiveWaiting(platform::DatagramBatch& batch) override;
    std::size_t discardWaiting(std::size_t limit) override;

private:
    // Fails the call when the test said so: -1 with the error set.
    bool failing(Call call, long& result) const;
    bool nextDatagram(Datagram& datagram); // under mutex_
    void record(Record entry);

    TableLockProbe probe_;
    mutable std::mutex mutex_;
    std::deque<Datagram> queue_;
    std::size_t waits_ = 0;
    std::optional<Datagram> flood_;
    std::vector<std::pair<Call, int>> failures_;
    std::vector<Record> records_;
};

} // namespace quillmere::test
