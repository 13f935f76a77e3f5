#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "discovery/worker_host.h"
#include "protocol/message.h"
#include "protocol/timing.h"
#include "tests/support/recording_host.h"

namespace quillmere::test {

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
