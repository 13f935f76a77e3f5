#pragma once

#include <functional>
#include <type_traits>

#include <windows.h>

namespace quillmere::win32 {

// Runs `work` on a helper thread while this thread keeps reading its message
// queue (Windows marks a window that has not for 5 seconds as not
// responding): windows repaint and posted messages arrive, but keys and
// clicks are dropped until the work is done. The wait cursor shows meanwhile.
void waitWhileAnswering(const std::function<void()>& work);

// A dialog whose keys and clicks such waits still take (a batch's progress,
// whose Cancel is read between devices); null for none.
void takeInputDuringWaits(HWND dialog);

template <typename Work>
auto waitWhileAnsweringFor(Work work)
{
    std::invoke_result_t<Work> result{};
    waitWhileAnswering([&] { result = work(); });
    return result;
}

// Whether such a wait is running: the window then holds the worker's
// messages until it is over, as a window blocked by the wait would.
bool waitActive();

// The wait cursor, also for steps that show boxes between waits. Nested
// uses count.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The normal pointer while the user types (a password), inside a wait cursor.
class WaitCursorPause {
public:
    WaitCursorPause();
    ~WaitCursorPause();
    WaitCursorPause(const WaitCursorPause&) = delete;
    WaitCursorPause& operator=(const WaitCursorPause&) = delete;

private:
    int paused_;
};

// For WM_SETCURSOR of every window of the program: true when it has set the
// wait cursor.
bool setWaitCursorIfWaiting();

} // namespace quillmere::win32
