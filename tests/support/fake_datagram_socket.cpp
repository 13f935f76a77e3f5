/*
 * Stands in for the protocol socket in tests, without a network and without real waiting.
 * Datagrams come from deliver(), from the answer and duringWait hooks, or from a flood that never
 * runs dry, and the receiving calls take them through nextDatagram(). Each socket call first asks
 * failing() whether it should fail, and ends by adding an entry to the records that tests read.
 * The mutex guards the queue, the flood, the failures and the records.
 */
#include "tests/support/fake_datagram_socket.h"

#include <algorithm>
#include <cerrno>

#include "platform/socket_error.h"

namespace quillmere::test {

using Clock = std::chrono::steady_clock;

void FakeDatagramSocket::deliver(Datagram datagram)
{
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(datagram));
}

void FakeDatagramSocket::flood(Datagram datagram)
{
    std::lock_guard lock(mutex_);
    flood_ = std::move(datagram);
}

void FakeDatagramSocket::fail(Call call, int error)
{
    std::lock_guard lock(mutex_);
    // A call has at most one failure at a time, so a new error replaces the old one and 0 just
    // lifts it. Until then every such call fails.
    std::erase_if(failures_, [call](const auto& failure) { return failure.first == call; });
    if (error != 0)
        failures_.emplace_back(call, error);
}

std::vector<FakeDatagramSocket::Record> FakeDatagramSocket::records() const
{
    std::lock_guard lock(mutex_);
    return records_;
}

std::vector<FakeDatagramSocket::Record> FakeDatagramSocket::records(Call call) const
{
    std::vector<Record> found;
    // records() returns a copy, so moving entries out of it leaves the socket's own list whole.
    for (Record& entry : records())
        if (entry.call == call)
            found.push_back(std::move(entry));
    return found;
}

std::vector<std::chrono::milliseconds> FakeDatagramSocket::sendTimes() const
{
    std::vector<std::chrono::milliseconds> times;
    // Time is added up from the waits, not read from a clock. Only a wait that ran out adds its
    // timeout: a send, an expired wait of 100 ms and another send give 0 and 100.
    std::chrono::milliseconds now{0};
    for (const Record& entry : records()) {
        if (entry.call == Call::Wait && entry.result == 0)
            now += entry.timeout;
        if (entry.call == Call::Send)
            times.push_back(now);
    }
    return times;
}

std::size_t FakeDatagramSocket::waiting() const
{
    std::lock_guard lock(mutex_);
    return queue_.size();
}

int FakeDatagramSocket::setMulticastInterface(std::uint32_t address)
{
    long result = 0;
    failing(Call::SetInterface, result);
    Record entry{Call::SetInterface, Clock::now(), false};
    entry.address = address;
    entry.result = result;
    record(std::move(entry));
    return static_cast<int>(result);
}

long FakeDatagramSocket::sendTo(std::span<const std::uint8_t> bytes, std::uint32_t address, std::uint16_t port)
{
    long result = static_cast<long>(bytes.size());
    // The byte count set above stands unless a failure is set, since failing() leaves the result
    // alone otherwise.
    const bool failed = failing(Call::Send, result);
    Record entry{Call::Send, Clock::now(), false, Datagram(bytes.begin(), bytes.end())};
    entry.address = address;
    entry.port = port;
    entry.result = result;
    record(std::move(entry));
    // The hook runs without the mutex, so it may call deliver() or other methods of this object. A
    // failed send gets no answer.
    if (!failed && answer) {
        std::vector<Datagram> replies = answer(bytes);
        std::lock_guard lock(mutex_);
        for (Datagram& reply : replies)
            queue_.push_back(std::move(reply));
    }
    return result;
}

int FakeDatagramSocket::waitReadable(std::chrono::milliseconds timeout)
{
    long result = 0;
    if (!failing(Call::Wait, result)) {
        std::vector<Datagram> arriving;
        // The hook is given the number of waits before this one, 0 at the first. What it returns
        // is queued before the check below, so it ends this same wait.
        if (duringWait)
            arriving = duringWait(waits_);
        std::lock_guard lock(mutex_);
        for (Datagram& datagram : arriving)
            queue_.push_back(std::move(datagram));
        // 1 means that something can be read, not how many datagrams there are.
        result = queue_.empty() && !flood_ ? 0 : 1;
    }
    ++waits_;
    Record entry{Call::Wait, Clock::now(), false};
    entry.timeout = timeout;
    entry.result = result;
    record(std::move(entry));
    return static_cast<int>(result);
}

long FakeDatagramSocket::receive(std::span<std::uint8_t> into)
{
    long result = 0;
    if (!failing(Call::Receive, result)) {
        Datagram datagram;
        // The lock ends with this block, because record() below takes the same mutex.
        std::lock_guard lock(mutex_);
        // A receive with nothing waiting would block on a real socket; the
        // engine only receives after a wait said there is something.
        if (!nextDatagram(datagram))
            result = platform::failSocketCall(EWOULDBLOCK);
        else {
            // A datagram longer than the buffer is cut and its rest is lost, as with a UDP socket.
            const std::size_t length = std::min(datagram.size(), into.size());
            std::copy_n(datagram.begin(), length, into.begin());
            result = static_cast<long>(length);
        }
    }
    record({Call::Receive, Clock::now(), false, {}, 0, 0, {}, result});
    return result;
}

int FakeDatagramSocket::receiveWaiting(platform::DatagramBatch& batch)
{
    long result = 0;
    batch.clear();
    if (!failing(Call::ReceiveBatch, result)) {
        std::lock_guard lock(mutex_);
        Datagram datagram;
        // Room is checked first, otherwise a datagram would be taken off the queue with nowhere to
        // go. During a flood this check is also what ends the loop.
        while (batch.size() < batch.capacity() && nextDatagram(datagram))
            batch.add(datagram);
        result = static_cast<long>(batch.size());
    }
    record({Call::ReceiveBatch, Clock::now(), false, {}, 0, 0, {}, result});
    return static_cast<int>(result);
}

std::size_t FakeDatagramSocket::discardWaiting(std::size_t limit)
{
    std::size_t dropped = 0;
    {
        std::lock_guard lock(mutex_);
        Datagram datagram;
        // The limit is what ends this loop during a flood, and the result is then the limit
        // itself.
        while (dropped < limit && nextDatagram(datagram))
            ++dropped;
    }
    record({Call::Discard, Clock::now(), false, {}, 0, 0, {}, static_cast<long>(dropped)});
    return dropped;
}

bool FakeDatagramSocket::failing(Call call, long& result) const
{
    std::lock_guard lock(mutex_);
    for (const auto& [failingCall, error] : failures_) {
        if (failingCall == call) {
            result = platform::failSocketCall(error);
            return true;
        }
    }
    return false;
}

bool FakeDatagramSocket::nextDatagram(Datagram& datagram)
{
    // Queued datagrams go ahead of the flood, which is copied each time and so stays in place.
    if (!queue_.empty()) {
        datagram = std::move(queue_.front());
        queue_.pop_front();
        return true;
    }
    if (!flood_)
        return false;
    datagram = *flood_;
    return true;
}

void FakeDatagramSocket::record(Record entry)
{
    // Replaces the false that callers pass in. The probe is asked before the mutex is taken, so it
    // never runs while this socket's own lock is held here.
    entry.tableLockHeld = !probe_.lockFree();
    std::lock_guard lock(mutex_);
    records_.push_back(std::move(entry));
}

} // namespace quillmere::test
