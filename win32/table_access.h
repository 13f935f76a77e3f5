#pragma once

#include <mutex>

#include "protocol/channel.h"
#include "win32/background_wait.h"

namespace quillmere::win32 {

// Runs `task`, which reads the table, under the table lock: here when it is
// free, else off this thread while the window keeps answering.
template <typename Task>
auto underTableLock(Task task)
{
    std::unique_lock lock(tableLock(), std::try_to_lock);
    if (lock.owns_lock())
        return task();
    return waitWhileAnsweringFor([&] {
        std::lock_guard held(tableLock());
        return task();
    });
}

} // namespace quillmere::win32
