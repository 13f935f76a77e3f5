#pragma once

#include <chrono>

namespace quillmere {

// The engine's time limits. Tests shorten them; the program keeps these values.
struct Timing {
    // A discovery cycle ends after this long without a datagram,
    std::chrono::milliseconds quietWait{1000};
    // and at the latest this long after its request, so that a device or host
    // that never stops sending cannot hold the table, the window or a script.
    std::chrono::milliseconds cycleLimit{10000};
    // How long an exchange waits for its reply,
    std::chrono::milliseconds replyWait{10000};
    // and when it sends its request again meanwhile: this long after the
    // first, then at doubling intervals (0.5, 1.5, 3.5 and 7.5 s).
    std::chrono::milliseconds firstResend{500};
    // The reachability probe gives up once this much has passed.
    std::chrono::milliseconds probeLimit{30000};
    // The probe's pause after a refused connection attempt.
    std::chrono::milliseconds probeRetryPause{250};
    // How long the probe waits for a connected socket to become writable.
    std::chrono::milliseconds probeWritableWait{2000};
    // After a changed address: the pause before probing it.
    std::chrono::milliseconds settleAfterChange{2000};
    // After a change: how long a device may take, restart included, to
    // answer the discovery again at its new settings.
    std::chrono::milliseconds confirmLimit{60000};
    // Before a change: how long a host at the new address has to answer a
    // connection attempt. On the local subnet one answers within
    // milliseconds; no answer means the neighbour lookup found no one.
    std::chrono::milliseconds hostCheckLimit{1000};

    bool operator==(const Timing&) const = default;
};

// The quiet waits a user may choose (the QuietWait setting, --quiet-wait):
// shorter ones end a search before a busy host has read the replies, and
// longer ones only keep a program waiting.
inline constexpr std::chrono::milliseconds ShortestQuietWait{50};
inline constexpr std::chrono::milliseconds LongestQuietWait{60000};

// Process-wide; set before the worker starts. The quiet wait may change
// later under the table lock, which a cycle holds while it reads it.
Timing& timing();

} // namespace quillmere
