/*
 * Runs work on a helper thread while the calling thread pumps its own message queue, and counts
 * the wait cursors in force. waitWhileAnswering raises both counters before the helper starts and
 * lowers them after joining it, so handlers dispatched in between see the wait through waitActive
 * and setWaitCursorIfWaiting. Keys and clicks get through only for the dialog given to
 * takeInputDuringWaits.
 */
#include "win32/background_wait.h"

#include <atomic>
#include <thread>

namespace quillmere::win32 {

namespace {

// Only the user-interface thread changes them; atomic for tests that ask from another.
std::atomic<int> activeWaits{0};
std::atomic<int> waitCursors{0};
HWND inputDialog = nullptr;

bool forInputDialog(HWND window)
{
    return inputDialog != nullptr && (window == inputDialog || IsChild(inputDialog, window));
}

bool isUserInput(UINT message)
{
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST)
           || (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK);
}

void showCursorNow()
{
    POINT point;
    if (GetCursorPos(&point))
        SetCursorPos(point.x, point.y); // has the window under the pointer set it again
}

} // namespace

void waitWhileAnswering(const std::function<void()>& work)
{
    WaitCursor cursor;
    ++activeWaits;
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread helper([&] {
        work();
        SetEvent(done);
    });
    bool quit = false;
    int quitCode = 0;
    // The event has the lowest index, so it wins over waiting messages; those left stay queued for
    // the caller's loop. MWMO_INPUTAVAILABLE also wakes for messages already seen but not removed.
    while (MsgWaitForMultipleObjectsEx(1, &done, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE) != WAIT_OBJECT_0) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // Held back until the helper is joined, since it uses this frame's variables by
            // reference; posted again at the end so that the outer loop ends too.
            if (message.message == WM_QUIT) {
                quit = true;
                quitCode = static_cast<int>(message.wParam);
                continue;
            }
            if (forInputDialog(message.hwnd)) {
                if (!IsDialogMessageW(inputDialog, &message)) {
                    TranslateMessage(&message);
                    DispatchMessageW(&message);
                }
                continue;
            }
            if (isUserInput(message.message))
                continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    helper.join();
    CloseHandle(done);
    --activeWaits;
    if (quit)
        PostQuitMessage(quitCode);
}

void takeInputDuringWaits(HWND dialog)
{
    inputDialog = dialog;
}

bool waitActive()
{
    return activeWaits.load() > 0;
}

WaitCursor::WaitCursor()
{
    if (waitCursors++ == 0) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        showCursorNow();
    }
}

WaitCursor::~WaitCursor()
{
    if (--waitCursors == 0)
        showCursorNow();
}

WaitCursorPause::WaitCursorPause() : paused_(waitCursors.exchange(0))
{
    showCursorNow();
}

WaitCursorPause::~WaitCursorPause()
{
    // Added, not stored, so a WaitCursor begun during the pause and still alive stays counted: 2
    // paused plus 1 new gives 3.
    waitCursors += paused_;
    showCursorNow();
}

bool setWaitCursorIfWaiting()
{
    if (waitCursors.load() == 0)
        return false;
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    return true;
}

} // namespace quillmere::win32
