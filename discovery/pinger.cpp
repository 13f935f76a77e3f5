#include "discovery/pinger.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include "discovery/local_adapters.h"
#include "platform/socket.h"
#include "protocol/message.h"
#include "protocol/timing.h"

namespace quillmere {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

} // namespace

bool Pinger::rawPing(std::uint32_t address, std::uint32_t source)
{
    // 0.0.0.0 is no device's address, and a connection to it would reach this
    // host's own web port instead.
    if (address == 0)
        return false;

    const auto start = Clock::now();
    const milliseconds limit = timing().probeLimit;
    const auto adapter = source != 0 ? std::optional<std::uint32_t>(source) : discoveryAdapter();

    for (;;) {
        // Greater than the limit, not equal: a check exactly at the limit still
        // allows one more attempt.
        const auto elapsed = Clock::now() - start;
        if (elapsed > limit)
            return false;

        // A socket whose connect failed cannot be connected again here, so
        // every attempt gets a fresh one.
        platform::Socket socket = platform::createTcpSocket();
        if (!socket.valid())
            return false;
        if (adapter && platform::bindTo(socket, *adapter, 0) != 0)
            return false;

        // Bounded by the time left, or an address where nothing answers would
        // hold the caller for the system's own connect time-out of minutes.
        const auto left = std::max(std::chrono::ceil<milliseconds>(limit - elapsed), milliseconds(1));
        if (platform::connectTo(socket, address, WebPort, left) == 0
            && platform::waitWritable(socket, timing().probeWritableWait) >= 0)
            return true;
        socket.close();

        // Paced, so that a device that refuses is not flooded with connection
        // requests; the pause ends no later than the limit does.
        const auto untilLimit = limit - (Clock::now() - start);
        if (untilLimit >= Clock::duration::zero())
            std::this_thread::sleep_for(
                std::min<Clock::duration>(timing().probeRetryPause, untilLimit + milliseconds(1)));
    }
}

} // namespace quillmere
