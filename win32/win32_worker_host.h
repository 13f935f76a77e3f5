#pragma once

#include <atomic>

#include <windows.h>

#include "discovery/worker_host.h"

namespace quillmere {
class Profile;
}

namespace quillmere::win32 {

// The worker's two messages, registered by name.
UINT updateDiscoveryMessage();
UINT finishedDiscoveryMessage();

// The worker's side of the window: it posts the two messages to the main
// window, runs the adapter choice owned by it (the dialog manager disables
// the main window meanwhile) and shows its boxes without an owner.
class Win32WorkerHost : public WorkerHost {
public:
    Win32WorkerHost(HWND mainWindow, Profile& profile);

    void postUpdateDiscovery() override;
    void postFinishedDiscovery() override;
    void runAdapterChoice() override;
    void showMessageBox(const std::string& caption, const std::string& text) override;
    void exitProcess(int code) override;

    // The window has been closed: later posts go nowhere.
    void forgetMainWindow() { mainWindow_.store(nullptr); }
    // The window has rebuilt its list: replies stored from now on post again.
    void updateTaken() { updatePending_.store(false); }

private:
    std::atomic<HWND> mainWindow_;
    Profile& profile_;
    std::atomic<bool> updatePending_{false};
};

} // namespace quillmere::win32
