#pragma once

#include <mutex>

#include "protocol/channel.h"
#include "ui/platform_qt/responsive_wait.h"
#include "ui/platform_qt/wait_cursor.h"

namespace quillmere {

// Runs `task`, which reads the table, under the table lock: here when the lock
// is free, else on a helper thread while the window stays responsive.
template <typename Task>
auto underTableLock(Task task)
{
    std::unique_lock lock(tableLock(), std::try_to_lock);
    if (lock.owns_lock())
        return task();
    WaitCursor wait;
    return waitResponsivelyFor([&] {
        std::lock_guard held(tableLock());
        return task();
    });
}

} // namespace quillmere
