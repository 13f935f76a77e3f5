#include "tests/discovery/engine_fixture.h"

#include <future>

#include <arpa/inet.h>

#include "discovery/device_table.h"
#include "discovery/local_adapters.h"
#include "discovery/worker.h"
#include "platform/socket.h"
#include "platform/socket_seam.h"
#include "protocol/channel.h"
#include "tests/support/isolation.h"

namespace quillmere::test {

namespace {

bool tableLockFreeElsewhere()
{
    return std::async(std::launch::async, [] {
               if (!tableLock().try_lock())
                   return false;
               tableLock().unlock();
               return true;
           })
        .get();
}

bool protocolSocketOpen()
{
    std::lock_guard lock(tableLock());
    return protocolSocket().valid();
}

void drainWakeEvent()
{
    while (wakeEvent().waitFor(0)) {
    }
}

} // namespace

void RecordingHost::runAdapterChoice()
{
    record({HostCall::AdapterChoice});
    if (adapterChoice)
        adapterChoice();
}

void RecordingHost::postFinishedDiscovery()
{
    if (finishedDiscovery)
        finishedDiscovery();
    record({HostCall::Finished});
}

void RecordingHost::showMessageBox(const std::string& caption, const std::string& text)
{
    HostCall call{HostCall::MessageBox, caption, text};
    call.socketOpen = protocolSocketOpen();
    call.tableLockFree = tableLockFreeElsewhere();
    record(call);
}

void RecordingHost::exitProcess(int code)
{
    HostCall call{HostCall::Exit};
    call.exitCode = code;
    call.socketOpen = protocolSocketOpen();
    record(call);
}

std::vector<HostCall> RecordingHost::calls() const
{
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<HostCall::Kind> RecordingHost::kinds() const
{
    std::vector<HostCall::Kind> kinds;
    for (const HostCall& call : calls())
        kinds.push_back(call.kind);
    return kinds;
}

std::size_t RecordingHost::count(HostCall::Kind kind) const
{
    std::size_t found = 0;
    for (const HostCall& call : calls())
        found += call.kind == kind ? 1 : 0;
    return found;
}

bool RecordingHost::waitFor(HostCall::Kind kind, std::size_t wanted, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] {
        std::size_t found = 0;
        for (const HostCall& call : calls_)
            found += call.kind == kind ? 1 : 0;
        return found >= wanted;
    });
}

void RecordingHost::record(HostCall call)
{
    {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }
    changed_.notify_all();
}

unsigned int MemoryProfile::readInt(const std::string& section, const std::string& entry, unsigned int fallback)
{
    const auto found = ints.find(section + "/" + entry);
    return found == ints.end() ? fallback : found->second;
}

void MemoryProfile::writeInt(const std::string& section, const std::string& entry, unsigned int value)
{
    ints[section + "/" + entry] = value;
}

std::string MemoryProfile::readString(const std::string& section, const std::string& entry,
                                      const std::string& fallback)
{
    const auto found = strings.find(section + "/" + entry);
    return found == strings.end() ? fallback : found->second;
}

void MemoryProfile::writeString(const std::string& section, const std::string& entry, const std::string& value)
{
    strings[section + "/" + entry] = value;
}

WorkerRun::WorkerRun(WorkerHost& host)
{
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
    timing() = shortTiming();
    platform::seam::clearFailures();
    setDiscoveryAdapter(0);
    deviceTable().clearAndRediscover();  // leaves the wake event signalled, as a fresh process has it
    std::lock_guard lock(tableLock());
    protocolSocket().close();
}

void EngineTest::TearDown()
{
    platform::seam::clearFailures();
    setDiscoveryAdapter(0);
    timing() = Timing{};
}

void EngineTest::openProtocolSocket()
{
    RecordingHost host;
    ASSERT_EQ(setUpProtocolSocket(host), 0);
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
    values.refreshPause = milliseconds(0);
    return values;
}

std::uint32_t address(const char* text)
{
    std::uint32_t value = 0;
    EXPECT_TRUE(platform::parseDottedQuad(text, value)) << text;
    return value;
}

std::uint32_t hostOrder(const char* text)
{
    return ntohl(address(text));
}

MacAddress macOf(int index)
{
    return {0x02, 0x00, 0x00, 0x00, static_cast<std::uint8_t>(index >> 8), static_cast<std::uint8_t>(index)};
}

} // namespace quillmere::test
