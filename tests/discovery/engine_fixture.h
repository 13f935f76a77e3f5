#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "discovery/profile.h"
#include "discovery/worker_host.h"
#include "protocol/message.h"
#include "protocol/timing.h"

namespace quillmere::test {

// One thing the worker asked of its host, in the order asked.
struct HostCall {
    enum Kind { Update, Finished, AdapterChoice, MessageBox, Exit } kind;
    std::string caption{};
    std::string text{};
    int exitCode = 0;
    // The protocol socket's state and whether another thread could take the
    // table lock, both seen at the moment of the call.
    bool socketOpen = false;
    bool tableLockFree = false;
};

// A WorkerHost that records every call and never ends the process.
class RecordingHost : public WorkerHost {
public:
    std::function<void()> adapterChoice;       // runs inside runAdapterChoice when set
    std::function<void()> finishedDiscovery;   // runs inside postFinishedDiscovery when set

    void postUpdateDiscovery() override { record({HostCall::Update}); }
    void postFinishedDiscovery() override;
    void runAdapterChoice() override;
    void showMessageBox(const std::string& caption, const std::string& text) override;
    void exitProcess(int code) override;

    std::vector<HostCall> calls() const;
    std::vector<HostCall::Kind> kinds() const;
    std::size_t count(HostCall::Kind kind) const;
    // False when `count` calls of `kind` have not come within `timeout`.
    bool waitFor(HostCall::Kind kind, std::size_t count, std::chrono::milliseconds timeout) const;

private:
    void record(HostCall call);

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<HostCall> calls_;
};

// The per-user settings, in memory.
class MemoryProfile : public Profile {
public:
    std::map<std::string, unsigned int> ints;
    std::map<std::string, std::string> strings;

    unsigned int readInt(const std::string& section, const std::string& entry, unsigned int fallback) override;
    void writeInt(const std::string& section, const std::string& entry, unsigned int value) override;
    std::string readString(const std::string& section, const std::string& entry,
                           const std::string& fallback) override;
    void writeString(const std::string& section, const std::string& entry, const std::string& value) override;
};

// Runs discoveryThreadMain on a thread of its own while this object holds the
// run lock, as the user-interface thread does between start and stop. The
// destructor stops it (one last cycle, then the worker takes the run lock)
// and waits for the thread.
class WorkerRun {
public:
    explicit WorkerRun(WorkerHost& host);
    ~WorkerRun();
    WorkerRun(const WorkerRun&) = delete;
    WorkerRun& operator=(const WorkerRun&) = delete;

    // Ends the worker and returns discoveryThreadMain's result.
    int finish();

private:
    std::thread thread_;
    int result_ = 0;
    bool finished_ = false;
};

// The base of every engine test: checks that the binary runs in its private
// namespace, shortens the time limits, and leaves the process-wide state as a
// fresh process has it (empty table, wake event signalled, no adapter, no
// injected failures, protocol socket closed).
class EngineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Opens the protocol socket as the worker's set-up does, on a host with no
    // adapter choice to make.
    void openProtocolSocket();

    // Limits short enough that most tests run in milliseconds.
    static Timing shortTiming();
};

// Network-order address of a dotted quad.
std::uint32_t address(const char* text);
// Host-order value of a dotted quad, as the adapter list and "LastAdapter" hold it.
std::uint32_t hostOrder(const char* text);
// 02:00:00:00:HH:LL, HH:LL being `index`.
MacAddress macOf(int index);

} // namespace quillmere::test
