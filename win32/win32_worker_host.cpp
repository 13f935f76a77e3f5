/*
 * Passes the worker's notices to the main window as posted messages and serves its requests for
 * the adapter dialog, a message box or the end of the process. Posting stops once the stored
 * window handle is null. Only one update message is pending at a time, so the window must call
 * updateTaken before the next can go out; the finished message has no such limit.
 */
#include "win32/win32_worker_host.h"

#include <cstdio>
#include <cstdlib>

#include "platform/wide_text.h"
#include "presentation/window_texts.h"
#include "win32/adapter_dialog.h"

namespace quillmere::win32 {

UINT updateDiscoveryMessage()
{
    static const UINT message = RegisterWindowMessageW(L"UpdateDiscovery");
    return message;
}

UINT finishedDiscoveryMessage()
{
    static const UINT message = RegisterWindowMessageW(L"FinishedDiscovery");
    return message;
}

Win32WorkerHost::Win32WorkerHost(HWND mainWindow, Profile& profile) : mainWindow_(mainWindow), profile_(profile)
{
}

// The exchange tests and sets the flag in one step, so two racing calls cannot both post. The
// window is checked first, so a null handle leaves the flag untouched.
void Win32WorkerHost::postUpdateDiscovery()
{
    // Merged: one waiting message rebuilds for every reply stored before it
    // is handled, so thousands of replies never flood the queue.
    if (HWND window = mainWindow_.load(); window != nullptr && !updatePending_.exchange(true))
        PostMessageW(window, updateDiscoveryMessage(), 0, 0);
}

void Win32WorkerHost::postFinishedDiscovery()
{
    if (HWND window = mainWindow_.load())
        PostMessageW(window, finishedDiscoveryMessage(), 0, 0);
}

void Win32WorkerHost::runAdapterChoice()
{
    runAdapterDialog(mainWindow_.load(), profile_);
}

void Win32WorkerHost::showMessageBox(const std::string& caption, const std::string& text)
{
    const std::string shown = caption.empty() ? std::string(texts::ProductName) : caption;
    MessageBoxW(nullptr, platform::wideText(text).c_str(), platform::wideText(shown).c_str(), MB_OK);
}

void Win32WorkerHost::exitProcess(int code)
{
    // _Exit runs no destructors or exit handlers and may leave buffered output unwritten, so the C
    // streams are flushed first.
    std::fflush(nullptr);
    std::_Exit(code);
}

} // namespace quillmere::win32
