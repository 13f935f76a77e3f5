#include <chrono>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "discovery/discovery_schedule.h"

namespace quillmere::test {
namespace {

using namespace std::chrono_literals;
using Duration = DiscoverySchedule::Duration;

// Replies taken every millisecond from `from` up to `to`: each time
// `newDevices` not seen before and `repeated` from devices already held.
struct Stretch {
    Duration from;
    Duration to;
    std::size_t newDevices;
    std::size_t repeated;
};

struct CycleTimes {
    std::vector<Duration> sends;
    Duration end;
};

// Drives the schedule millisecond by millisecond as a cycle does: a due
// request goes out first, then what arrived is heard, until the quiet end.
CycleTimes drive(const std::vector<Stretch>& arriving)
{
    DiscoverySchedule schedule(1000ms);
    CycleTimes run;
    for (Duration now{0};; ++now) {
        if (const auto due = schedule.nextRequest(); due && *due <= now) {
            schedule.requestSent(now);
            run.sends.push_back(now);
        }
        if (!run.sends.empty() && now >= schedule.quietEnd()) {
            run.end = now;
            return run;
        }
        for (const Stretch& stretch : arriving)
            if (now >= stretch.from && now < stretch.to)
                schedule.heard(now, stretch.newDevices, stretch.repeated);
    }
}

// Tens of thousands of first answers outlast the third request at 750 ms:
// the tail of that burst is not the repeat's find and costs no fourth
// request and its quiet wait, while what a repeat truly brings still does.
TEST(DiscoverySchedule, ABurstStillArrivingAtARepeatIsNotTheRepeatsFind)
{
    struct Case {
        const char* arriving;
        std::vector<Stretch> stretches;
        std::vector<Duration> sends;
        Duration end;
    };
    const Case cases[] = {
        {"first answers streaming past every repeat", {{0ms, 1300ms, 2, 0}}, {0ms, 250ms, 750ms}, 2299ms},
        {"first answers until 800 ms, then answers again only",
         {{0ms, 800ms, 2, 0}, {800ms, 1300ms, 0, 2}},
         {0ms, 250ms, 750ms},
         1799ms},
        {"a device not seen before among the answers again",
         {{0ms, 800ms, 2, 0}, {800ms, 1300ms, 0, 2}, {900ms, 901ms, 1, 0}},
         {0ms, 250ms, 750ms, 1250ms},
         2250ms},
        {"a device not seen before after the burst paused, then silence",
         {{0ms, 760ms, 2, 0}, {800ms, 801ms, 1, 0}},
         {0ms, 250ms, 750ms, 1250ms, 1750ms},
         2750ms},
        {"a small network's lost device found by the third request",
         {{1ms, 2ms, 3, 0}, {251ms, 252ms, 0, 3}, {751ms, 752ms, 1, 3}},
         {0ms, 250ms, 750ms, 1250ms, 1750ms},
         2750ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arriving);
        const CycleTimes run = drive(c.stretches);
        EXPECT_EQ(run.sends, c.sends);
        EXPECT_EQ(run.end, c.end);
    }
}

} // namespace
} // namespace quillmere::test
