/*
 * Turns SIGINT into a flag that commands poll; the handler does nothing but store to a lock-free
 * atomic. Until noteInterrupts has run, the signal keeps its default action. Nothing clears the
 * flag, so later sleeps return at once.
 */
#include "tools/cli/interrupt.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

namespace quillmere::cli {

namespace {

std::atomic<bool> interruptSeen{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

extern "C" void noteInterrupt(int)
{
    interruptSeen.store(true);
}

} // namespace

void noteInterrupts()
{
    std::signal(SIGINT, noteInterrupt);
}

bool interrupted()
{
    return interruptSeen.load();
}

void sleepUnlessInterrupted(int milliseconds)
{
    // In short steps: a signal does not cut a sleep short everywhere.
    constexpr auto Step = std::chrono::milliseconds(50);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // The last step is cut to the time left: 120 ms sleeps about 50, 50 and 20.
    for (auto now = std::chrono::steady_clock::now(); !interrupted() && now < end;
         now = std::chrono::steady_clock::now())
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(Step, end - now));
}

} // namespace quillmere::cli
