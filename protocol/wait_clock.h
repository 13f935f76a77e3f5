#pragma once

#include <algorithm>
#include <chrono>

namespace quillmere {

// The time since a start, as the waits made meanwhile tell it: a wait that
// timed out lasted at least its timeout, even when the system's clock or a
// stand-in socket says less (a readiness wait may return a hair early). So
// a schedule kept on it never spins on waits of no length, and behaves alike
// over a real socket and a recording fake.
class WaitClock {
public:
    using Duration = std::chrono::milliseconds;

    WaitClock() : start_(std::chrono::steady_clock::now()) {}

    Duration elapsed() const
    {
        return std::max(std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now() - start_), waited_);
    }

    // A wait begun at `from` (elapsed then) timed out after `timeout`.
    void timedOut(Duration from, Duration timeout) { waited_ = std::max(waited_, from + timeout); }

private:
    std::chrono::steady_clock::time_point start_;
    Duration waited_{0};
};

} // namespace quillmere
