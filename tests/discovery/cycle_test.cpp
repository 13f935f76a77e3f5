#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <winsock2.h>
#endif

#include "discovery/device_table.h"
#include "discovery/local_adapters.h"
#include "discovery/worker.h"
#include "platform/ipv4.h"
#include "platform/socket.h"
#include "protocol/channel.h"
#include "tests/support/engine_state.h"
#include "tests/support/fake_datagram_socket.h"
#include "tests/support/recording_host.h"
#include "tools/devsim/reply_encoder.h"

namespace quillmere::test {
namespace {

using namespace std::chrono_literals;
using Call = FakeDatagramSocket::Call;

std::uint32_t dottedQuad(const char* text)
{
    const auto value = platform::networkOrderFromDottedQuad(text);
    EXPECT_TRUE(value.has_value()) << text;
    return value.value_or(0);
}

Datagram discoveryReply(std::uint8_t index, const char* name)
{
    devsim::SimDevice device;
    device.mac = {0x02, 0, 0, 0, 0, index};
    device.ipAddress = dottedQuad("10.0.0.1") + (std::uint32_t{index} << 24);
    device.name = name;
    return devsim::encodeDiscoveryReply(device);
}

// A discovery cycle against the fake: no socket, no namespace, no waiting.
class Cycle : public ::testing::Test {
protected:
    void SetUp() override
    {
        Timing limits;
        limits.quietWait = 150ms;
        limits.cycleLimit = 3000ms;
        resetEngineState(limits);
    }
    void TearDown() override { resetEngineState(timing()); }

    CycleResult run() { return runDiscoveryCycle(network, host); }

    FakeDatagramSocket network;
    RecordingHost host;
};

TEST_F(Cycle, SendsOneRequestToTheGroupUnderTheLockAndEndsAtTheFirstQuietWait)
{
    const CycleResult result = run();

    EXPECT_EQ(result.ending, CycleResult::Ending::Quiet);
    EXPECT_EQ(result.received, 0u);
    EXPECT_EQ(result.stored, 0u);
    const auto sent = network.records(Call::Send);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes, (Datagram{'T', 'A', 'R', 'Q', 0, 1, 0, 6, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(sent[0].address, dottedQuad(DiscoveryGroup));
    EXPECT_EQ(sent[0].port, DiscoveryPort);
    const auto waits = network.records(Call::Wait);
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_EQ(waits[0].timeout, timing().quietWait);
    for (const auto& record : network.records())
        EXPECT_TRUE(record.tableLockHeld) << static_cast<int>(record.call);
    EXPECT_TRUE(host.calls().empty());
    EXPECT_EQ(deviceTable().count(), 0u);
    EXPECT_EQ(lastDiscoverySend().error, 0);
}

TEST_F(Cycle, StoresEveryDiscoveryReplyAndAnnouncesEachAsItIsStored)
{
    network.answer = [](std::span<const std::uint8_t>) {
        return std::vector<Datagram>{
            discoveryReply(1, "one"),
            devsim::encodeResultReply(NetConfigReply, {0x02, 0, 0, 0, 0, 9}, 0, ""),
            discoveryReply(2, "two"),
            discoveryReply(1, "one again"),
        };
    };
    const CycleResult result = run();

    EXPECT_EQ(result.ending, CycleResult::Ending::Quiet);
    EXPECT_EQ(result.received, 4u);
    EXPECT_EQ(result.stored, 3u);
    EXPECT_EQ(tableNames(), (std::vector<std::string>{"one again", "two"}));
    const auto calls = host.calls();
    ASSERT_EQ(calls.size(), 3u);
    for (const HostCall& call : calls) {
        EXPECT_EQ(call.kind, HostCall::Update);
        EXPECT_FALSE(call.tableLockFree) << "stored and posted in one step, under the lock";
    }
    EXPECT_EQ(network.waiting(), 0u);
}

TEST_F(Cycle, EveryDatagramStartsTheQuietWaitAfresh)
{
    network.duringWait = [](std::size_t wait) {
        return wait < 3 ? std::vector<Datagram>{discoveryReply(static_cast<std::uint8_t>(wait), "late")}
                        : std::vector<Datagram>{};
    };
    const CycleResult result = run();

    EXPECT_EQ(result.ending, CycleResult::Ending::Quiet);
    EXPECT_EQ(result.stored, 3u);
    const auto waits = network.records(Call::Wait);
    ASSERT_EQ(waits.size(), 4u);
    for (const auto& wait : waits)
        EXPECT_EQ(wait.timeout, timing().quietWait);
}

// A sender that never stops must not hold the table, the window or a script.
TEST_F(Cycle, ACycleThatNeverGoesQuietEndsAtItsLimit)
{
    timing().cycleLimit = 100ms;
    network.flood(discoveryReply(1, "flood"));
    const auto start = std::chrono::steady_clock::now();
    const CycleResult result = run();
    const auto lasted = std::chrono::steady_clock::now() - start;

    EXPECT_EQ(result.ending, CycleResult::Ending::LimitReached);
    EXPECT_GT(result.stored, 0u);
    EXPECT_EQ(result.stored, result.received);
    EXPECT_EQ(deviceTable().count(), 1u);
    EXPECT_EQ(host.count(HostCall::Update), result.stored);
    EXPECT_GE(lasted, timing().cycleLimit);
    EXPECT_LT(lasted, timing().cycleLimit + 5s) << "generous: only that it ends";
    for (const auto& wait : network.records(Call::Wait))
        EXPECT_LE(wait.timeout, timing().cycleLimit) << "no wait reaches past the limit";
}

TEST_F(Cycle, ALimitShorterThanTheQuietWaitCutsTheWaitAndEndsTheCycle)
{
    timing().cycleLimit = 50ms;
    const CycleResult result = run();

    EXPECT_EQ(result.ending, CycleResult::Ending::LimitReached);
    const auto waits = network.records(Call::Wait);
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_LE(waits[0].timeout, timing().cycleLimit);
}

TEST_F(Cycle, WithoutAChosenAdapterEveryRequestIsAimedAnewElseItLeavesThroughTheChosenOne)
{
    for (const bool chosen : {false, true}) {
        SCOPED_TRACE(chosen ? "chosen" : "none chosen");
        FakeDatagramSocket aimed;
        setDiscoveryAdapter(chosen ? platform::toNetworkOrder(0x0A320002u) : 0u);
        runDiscoveryCycle(aimed, host);

        const auto records = aimed.records();
        ASSERT_GE(records.size(), 2u);
        EXPECT_EQ(records[0].call, chosen ? Call::Send : Call::SetInterface);
        EXPECT_EQ(aimed.records(Call::SetInterface).size(), chosen ? 0u : 1u);
        EXPECT_EQ(lastDiscoverySend().adapter, chosen ? 0x0A320002u : automaticAdapter());
    }
}

TEST_F(Cycle, AFailureIsShownOnlyOnceTheTableLockIsReleased)
{
    struct Case {
        Call failing;
        int error;
        CycleResult::Ending ending;
        std::string text;
    };
    const Case cases[] = {
#ifdef _WIN32
        // The system's own text: Windows has one, Wine none.
        {Call::Send, WSAENETUNREACH, CycleResult::Ending::SendFailed,
         "Network Problem \n\nThe discovery request could not be sent: " + platform::socketErrorText(WSAENETUNREACH) +
             " (error 10051)"},
#else
        {Call::Send, ENETUNREACH, CycleResult::Ending::SendFailed,
         "Network Problem \n\nThe discovery request could not be sent: Network is unreachable (error 101)"},
#endif
        {Call::Wait, EBADF, CycleResult::Ending::WaitFailed, "Network Problem \n\nSelect error code: -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.failing));
        FakeDatagramSocket failing;
        failing.fail(c.failing, c.error);
        RecordingHost boxes;
        const CycleResult result = runDiscoveryCycle(failing, boxes);

        EXPECT_EQ(result.ending, c.ending);
        EXPECT_TRUE(result.failed());
        const auto calls = boxes.calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].kind, HostCall::MessageBox);
        EXPECT_EQ(calls[0].caption, "");
        EXPECT_EQ(calls[0].text, c.text);
        EXPECT_TRUE(calls[0].tableLockFree);
        EXPECT_EQ(failing.records(Call::Send).size(), 1u);
        EXPECT_EQ(lastDiscoverySend().error, c.failing == Call::Send ? c.error : 0);
    }
}

} // namespace
} // namespace quillmere::test
