/*
 * Lets tests run the discovery worker on a thread of its own and resets the process-wide engine
 * state before and after each test. Stopping a run has a fixed order: release the run lock, set
 * the wake event, join, then drain the event so that the signal does not leak into the next run.
 */
#include "tests/discovery/engine_fixture.h"

#include <arpa/inet.h>

#include "discovery/worker.h"
#include "platform/ipv4.h"
#include "platform/socket.h"
#include "tests/support/engine_state.h"
#include "tests/support/isolation.h"

namespace quillmere::test {

namespace {

void drainWakeEvent()
{
    while (wakeEvent().waitFor(0)) {
    }
}

} // namespace

WorkerRun::WorkerRun(WorkerHost& host)
{
    // Taken before the thread starts, so the worker cannot find the lock free and stop straight
    // away.
    runLock().lock();
    thread_ = std::thread([this, &host] { result_ = discoveryThreadMain(host); });
}

WorkerRun::~WorkerRun()
{
    finish();
}

int WorkerRun::finish()
{
    if (!finished_) {
        // A second call, such as the destructor's after an explicit finish(), must not unlock or
        // join again.
        finished_ = true;
        runLock().unlock();
        // An idle worker waits for a wake-up before it looks at the run lock again.
        wakeEvent().set();
        thread_.join();
        drainWakeEvent();
    }
    return result_;
}

void EngineTest::SetUpTestSuite()
{
    requireIsolatedNetwork();
}

void EngineTest::SetUp()
{
    resetEngineState(shortTiming());
}

void EngineTest::TearDown()
{
    resetEngineState(shortTiming());
}

void EngineTest::openProtocolSocket()
{
    RecordingHost host;
    ASSERT_EQ(setUpProtocolSocket(host), SetUpResult::Ready);
    ASSERT_TRUE(host.calls().empty());
}

Timing EngineTest::shortTiming()
{
    using std::chrono::milliseconds;
    Timing values;
    values.quietWait = milliseconds(150);
    values.cycleLimit = milliseconds(3000);
    values.replyWait = milliseconds(300);
    values.probeLimit = milliseconds(600);
    values.probeRetryPause = milliseconds(60);
    values.probeWritableWait = milliseconds(200);
    values.settleAfterChange = milliseconds(0);
    return values;
}

std::uint32_t address(const char* text)
{
    const auto value = platform::networkOrderFromDottedQuad(text);
    EXPECT_TRUE(value.has_value()) << text;
    return value.value_or(0);
}

std::uint32_t hostOrder(const char* text)
{
    return ntohl(address(text));
}

MacAddress macOf(int index)
{
    // High byte first: index 258 gives 02:00:00:00:01:02.
    return {0x02, 0x00, 0x00, 0x00, static_cast<std::uint8_t>(index >> 8), static_cast<std::uint8_t>(index)};
}

} // namespace quillmere::test
