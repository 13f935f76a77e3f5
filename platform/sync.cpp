/*
 * Passes a single flag between threads: set() raises it under the mutex, and the wait that sees it
 * lowers it before letting the mutex go, so one signal releases one waiter.
 */
#include "platform/sync.h"

#include <chrono>

namespace quillmere::platform {

void Event::set()
{
    {
        std::lock_guard lock(mutex_);
        signalled_ = true;
    }
    changed_.notify_one();
}

void Event::wait()
{
    std::unique_lock lock(mutex_);
    // The predicate covers spurious wake-ups and a set() that came before the wait.
    changed_.wait(lock, [this] { return signalled_; });
    signalled_ = false;
}

bool Event::waitFor(int milliseconds)
{
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return signalled_; }))
        return false;
    signalled_ = false;
    return true;
}

} // namespace quillmere::platform
