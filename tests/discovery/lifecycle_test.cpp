#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "discovery/worker.h"
#include "tests/discovery/engine_fixture.h"
#include "tools/devsim/simulator.h"

namespace quillmere::test {
namespace {

using namespace std::chrono_literals;

// The worker as the desktop program starts and stops it: a detached thread
// that nobody waits for. It has a binary of its own, since the thread it
// starts outlives the test.
class Lifecycle : public EngineTest {};

TEST_F(Lifecycle, TheWorkerCyclesOnWakeUpsAndEndsAfterTheCycleThatFollowsItsStop)
{
    devsim::SimulatorOptions options;
    options.http = false;
    devsim::Simulator simulator({}, options);
    ASSERT_TRUE(simulator.start()) << simulator.error();
    static RecordingHost host;  // outlives the worker thread

    EXPECT_TRUE(stopDiscoveryWorker()) << "stopping a worker that never started does nothing";
    ASSERT_TRUE(startDiscoveryWorker(host));
    ASSERT_TRUE(host.waitFor(HostCall::Finished, 1, 2s)) << "the first cycle runs at once";

    wakeEvent().set();
    ASSERT_TRUE(host.waitFor(HostCall::Finished, 2, 2s));

    // Stopping does not wait: the worker is idle, and ends only after the
    // cycle of its next wake-up.
    ASSERT_TRUE(stopDiscoveryWorker());
    wakeEvent().set();
    ASSERT_TRUE(host.waitFor(HostCall::Finished, 3, 2s));

    std::this_thread::sleep_for(timing().quietWait);
    wakeEvent().set();
    std::this_thread::sleep_for(3 * timing().quietWait);
    EXPECT_EQ(simulator.requestCount(DiscoveryRequest), 3u);
    EXPECT_EQ(host.count(HostCall::Finished), 3u);
    EXPECT_TRUE(stopDiscoveryWorker()) << "a second stop does nothing";
}

} // namespace
} // namespace quillmere::test
