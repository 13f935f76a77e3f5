/*
 * Pins down an event that resets itself: a set is remembered until one wait takes it, and more
 * sets before that wait add nothing. A wait of 0 polls, and a short wait that fails shows that no
 * second release was stored.
 */
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "platform/sync.h"

namespace quillmere::platform {
namespace {

using namespace std::chrono_literals;

TEST(Event, InitiallySignalledLetsOneWaitThrough)
{
    Event event(true);
    EXPECT_TRUE(event.waitFor(0));
    EXPECT_FALSE(event.waitFor(20));
}

TEST(Event, SeveralSetsBeforeAWaitReleaseExactlyOneWait)
{
    Event event(false);
    event.set();
    event.set();
    event.set();
    EXPECT_TRUE(event.waitFor(0));
    EXPECT_FALSE(event.waitFor(20));
}

TEST(Event, SetFromAnotherThreadWakesAWaiter)
{
    Event event(false);
    // Taken before the thread exists, so the time measured covers its whole sleep.
    const auto start = std::chrono::steady_clock::now();
    std::thread setter([&] {
        std::this_thread::sleep_for(50ms);
        event.set();
    });
    event.wait();
    EXPECT_GE(std::chrono::steady_clock::now() - start, 45ms);
    setter.join();
    // The wait above has used up the signal.
    EXPECT_FALSE(event.waitFor(0));
}

TEST(Event, WaitForTimesOutWhenNotSignalled)
{
    Event event(false);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(event.waitFor(100));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 95ms);
}

} // namespace
} // namespace quillmere::platform
