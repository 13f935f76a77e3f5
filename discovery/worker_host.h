#pragma once

#include <string>

namespace quillmere {

// What the discovery worker needs from the user interface. The desktop
// program implements it with Qt; tests and the command-line tool in their own
// way. Every call comes from the worker thread.
class WorkerHost {
public:
    virtual ~WorkerHost() = default;

    // Posted to the main window with no data; never waits for it.
    virtual void postUpdateDiscovery() = 0;
    virtual void postFinishedDiscovery() = 0;

    // Runs the adapter choice (it sets discoveryAdapter() itself when the
    // user confirms one) and returns once it has ended.
    virtual void runAdapterChoice() = 0;

    // Shows a message box with an OK button and no owner, and returns once it
    // has been dismissed. An empty caption means the system's default one.
    virtual void showMessageBox(const std::string& caption, const std::string& text) = 0;

    // Ends the process with `code`. A host that does not end the process
    // returns, and the worker thread then ends.
    virtual void exitProcess(int code) = 0;
};

// A host that shows nothing and asks nothing: for a search whose result is
// all its caller wants, and for measurements.
class SilentWorkerHost : public WorkerHost {
public:
    void postUpdateDiscovery() override {}
    void postFinishedDiscovery() override {}
    void runAdapterChoice() override {}
    void showMessageBox(const std::string&, const std::string&) override {}
    void exitProcess(int) override {}
};

} // namespace quillmere
