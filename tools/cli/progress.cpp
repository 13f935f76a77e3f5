/*
 * Keeps one status line on standard error and redraws it in place. A Countdown has a thread that
 * rewrites the line about once a second, and its destructor stops the thread and erases the line.
 * The line's state is shared by the whole process under one mutex, and nothing is shown until
 * progress has been enabled.
 */
#include "tools/cli/progress.h"

#include <atomic>
#include <cstdio>

#include "platform/ipv4.h"
#include "protocol/message.h"
#include "tools/cli/terminal.h"

namespace quillmere::cli {

namespace {

std::mutex lineMutex;
bool enabled = false;
// Read by the handler of a signal that ends the program, which erases the line.
std::atomic<bool> lineShown{false};

// Carriage return, then erase to the end of the line.
constexpr char EraseLine[] = "\r\x1B[K";

} // namespace

void enableProgress(bool wanted)
{
    std::lock_guard lock(lineMutex);
    enabled = wanted && isTerminal(Stream::Error);
    // Survives repeated calls, so the erase on a signal is registered once at most.
    static bool erasedOnSignal = false;
    if (enabled && !erasedOnSignal) {
        eraseOnEndingSignal(EraseLine, lineShown);
        erasedOnSignal = true;
    }
}

bool progressEnabled()
{
    std::lock_guard lock(lineMutex);
    return enabled;
}

void showProgress(const std::string& line)
{
    std::lock_guard lock(lineMutex);
    if (!enabled)
        return;
    // Before the line is written: a signal that comes meanwhile erases it too.
    lineShown = true;
    std::fputs(EraseLine, stderr);
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

void clearProgress()
{
    std::lock_guard lock(lineMutex);
    if (!lineShown)
        return;
    std::fputs(EraseLine, stderr);
    std::fflush(stderr);
    lineShown = false;
}

Countdown::Countdown(std::string prefix, std::uint32_t address, std::chrono::milliseconds limit)
{
    if (!progressEnabled())
        return;
    thread_ = std::thread(&Countdown::run, this,
                          prefix + "Waiting for " + platform::dottedQuadFromNetworkOrder(address) + ":"
                              + std::to_string(WebPort) + " \u2026 ",
                          std::chrono::steady_clock::now() + limit);
}

Countdown::~Countdown()
{
    if (!thread_.joinable())
        return;
    {
        // Set under the mutex, so that run cannot miss it between testing done_ and falling
        // asleep.
        std::lock_guard lock(mutex_);
        done_ = true;
    }
    wake_.notify_one();
    // Joined before the line is cleared; otherwise a last redraw could put it back.
    thread_.join();
    clearProgress();
}

void Countdown::run(std::string text, std::chrono::steady_clock::time_point end)
{
    std::unique_lock lock(mutex_);
    while (!done_) {
        // Rounded up: 2.3 s left shows as 3 s, and 0 s appears once the limit is reached.
        const auto left = std::chrono::ceil<std::chrono::seconds>(end - std::chrono::steady_clock::now());
        showProgress(text + std::to_string(std::max<long long>(left.count(), 0)) + " s");
        wake_.wait_for(lock, std::chrono::seconds(1), [&] { return done_; });
    }
}

} // namespace quillmere::cli
