#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "discovery/worker_host.h"
#include "tests/support/table_lock_probe.h"

namespace quillmere::test {

// One thing the worker asked of its host, in the order asked.
struct HostCall {
    enum Kind { Update, Finished, AdapterChoice, MessageBox, Exit } kind;
    std::string caption{};
    std::string text{};
    int exitCode = 0;
    // Seen at the moment of the call: whether another thread could take the
    // table lock (every call), and the protocol socket's state (boxes, exit).
    bool tableLockFree = false;
    bool socketOpen = false;
};

// Failure messages name the kind instead of its number.
void PrintTo(HostCall::Kind kind, std::ostream* out);

// A WorkerHost that records every call and never ends the process.
class RecordingHost : public WorkerHost {
public:
    std::function<void()> adapterChoice;     // runs inside runAdapterChoice when set
    std::function<void()> finishedDiscovery; // runs inside postFinishedDiscovery when set

    void postUpdateDiscovery() override;
    void postFinishedDiscovery() override;
    void runAdapterChoice() override;
    void showMessageBox(const std::string& caption, const std::string& text) override;
    void exitProcess(int code) override;

    std::vector<HostCall> calls() const;
    std::vector<HostCall::Kind> kinds() const;
    std::size_t count(HostCall::Kind kind) const;
    // The calls that came while the table lock was held, but for the updates
    // that the cycle posts as it stores each reply, which never wait. The
    // user-interface thread that serves the others may itself be waiting for
    // the lock: held across any of them, the two would wait for each other.
    std::vector<HostCall::Kind> callsUnderTableLock() const;
    // False when `count` calls of `kind` have not come within `timeout`.
    bool waitFor(HostCall::Kind kind, std::size_t count, std::chrono::milliseconds timeout) const;

private:
    // The call, with the table lock's state at the moment it was made.
    HostCall seen(HostCall call);
    void record(HostCall call);

    TableLockProbe probe_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<HostCall> calls_;
};

} // namespace quillmere::test
