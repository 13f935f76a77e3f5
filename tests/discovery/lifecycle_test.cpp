#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "discovery/discovery_schedule.h"
#include "discovery/worker.h"
#include "tests/discovery/engine_fixture.h"
#include "tools/devsim/simulator.h"

namespace quillmere::test {
namespace {

using namespace std::chrono_literals;

// Whether a thread other than this one could take the run lock, as the
// worker tries it. Only asked while the worker is waiting or gone: a probe
// holding the lock would make a stopped worker look started.
bool runLockFree()
{
    return std::async(std::launch::async,
                      [] {
                          if (!runLock().try_lock())
                              return false;
                          runLock().unlock();
                          return true;
                      })
        .get();
}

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

    // A stop before any start has nothing to stop.
    stopDiscoveryWorker();
    EXPECT_TRUE(runLockFree());

    startDiscoveryWorker(host);
    EXPECT_FALSE(runLockFree()) << "held by this thread from start to stop";
    ASSERT_TRUE(host.waitFor(HostCall::Finished, 1, 2s)) << "the first cycle runs at once";

    // Stopped in the middle of a cycle, the worker finishes that cycle and
    // then ends: a later wake-up finds nobody.
    wakeEvent().set();
    simulator.waitForRequests(DiscoveryRequest, SilentLinkRequests + 1, 2000);
    stopDiscoveryWorker();
    ASSERT_TRUE(host.waitFor(HostCall::Finished, 2, 2s));
    std::this_thread::sleep_for(timing().quietWait);
    wakeEvent().set();
    std::this_thread::sleep_for(3 * timing().quietWait);
    EXPECT_EQ(simulator.requestCount(DiscoveryRequest), 2 * SilentLinkRequests);
    EXPECT_EQ(host.count(HostCall::Finished), 2u);
    EXPECT_TRUE(runLockFree()) << "released by the stop";

    // A second stop releases nothing more: a new start holds the lock again
    // and its worker cycles at once.
    stopDiscoveryWorker();
    startDiscoveryWorker(host);
    EXPECT_FALSE(runLockFree());
    ASSERT_TRUE(host.waitFor(HostCall::Finished, 3, 2s));
    EXPECT_EQ(simulator.requestCount(DiscoveryRequest), 3 * SilentLinkRequests);
    EXPECT_EQ(host.callsUnderTableLock(), std::vector<HostCall::Kind>{});
    stopDiscoveryWorker(); // it ends after the cycle of its next wake-up
}

} // namespace
} // namespace quillmere::test
