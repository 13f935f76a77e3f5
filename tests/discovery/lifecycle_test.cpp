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

TEST_F(Lifecycle, TheWorkerCyclesOnWakeUpsAndEndsAfterTheCycleItIsStoppedIn)
{
    devsim::SimulatorOptions options;
    options.http = false;
    devsim::Simulator simulator({}, options);
    ASSERT_TRUE(simulator.start()) << simulator.error();
    // Never destroyed: the detached worker may use it until the process ends.
    static RecordingHost& host = *new RecordingHost;

    EXPECT_TRUE(stopDiscoveryWorker()) << "stopping a worker that never started does nothing";
    ASSERT_TRUE(startDiscoveryWorker(host));
    ASSERT_TRUE(host.waitFor(HostCall::Finished, 1, 2s)) << "the first cycle runs at once";

    // Stopped in the middle of a cycle, the worker finishes that cycle and
    // then ends: a later wake-up finds nobody.
    wakeEvent().set();
    simulator.waitForRequests(DiscoveryRequest, 2, 2000);
    ASSERT_TRUE(stopDiscoveryWorker());
    ASSERT_TRUE(host.waitFor(HostCall::Finished, 2, 2s));
    std::this_thread::sleep_for(timing().quietWait);
    wakeEvent().set();
    std::this_thread::sleep_for(3 * timing().quietWait);
    EXPECT_EQ(simulator.requestCount(DiscoveryRequest), 2u);
    EXPECT_EQ(host.count(HostCall::Finished), 2u);
    EXPECT_TRUE(stopDiscoveryWorker()) << "a second stop does nothing";
}

} // namespace
} // namespace quillmere::test
