#pragma once

#include <atomic>
#include <string>

#include "discovery/worker_host.h"

class QWidget;

namespace quillmere {

class Profile;

// The discovery worker's view of the desktop program. Every call comes from
// the worker thread; what touches widgets runs on the user-interface thread.
class QtWorkerHost : public WorkerHost {
public:
    // `mainWindow` and `profile` must live as long as the process.
    QtWorkerHost(QWidget* mainWindow, Profile& profile);

    void postUpdateDiscovery() override;
    void postFinishedDiscovery() override;
    void runAdapterChoice() override;
    void showMessageBox(const std::string& caption, const std::string& text) override;
    void exitProcess(int code) override;

    // Once the main window is closed, posts are dropped.
    void forgetMainWindow();

private:
    void post(int type);

    std::atomic<QWidget*> mainWindow_;
    QWidget* owner_;
    Profile& profile_;
};

} // namespace quillmere
