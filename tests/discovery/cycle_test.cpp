/*
 * Drives runDiscoveryCycle with a fake socket and a recording host, and checks when requests are
 * sent, when and why the cycle ends, what reaches the device table and what the host is told. The
 * fake's answer callback gets each request and returns the replies it draws; its waits take no
 * real time, so time is added up from the recorded waits. Table, limits, chosen adapter and last
 * send are global engine state that outlives a cycle, so cases that count devices start with
 * resetEngineState.
 */
#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <winsock2.h>
#endif

#include "discovery/device_search.h"
#include "discovery/device_table.h"
#include "discovery/discovery_schedule.h"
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

using Times = std::vector<std::chrono::milliseconds>;

// How long the cycle lasted, counted as FakeDatagramSocket::sendTimes counts.
std::chrono::milliseconds timeWaited(const FakeDatagramSocket& network)
{
    std::chrono::milliseconds waited{0};
    // A result of 0 is a wait that ran out, and counts in full. One ended by a datagram counts as
    // no time.
    for (const auto& wait : network.records(Call::Wait))
        waited += wait.result == 0 ? wait.timeout : 0ms;
    return waited;
}

// The engine's own work between waits shifts those times; a loaded test
// machine more.
constexpr auto WorkAllowance = 100ms;

// Not "near": the Windows headers make that word a macro.
::testing::AssertionResult nearTimes(const Times& actual, const Times& expected)
{
    // Unequal lengths end it here, so the loop never reads past the shorter list. The bounds are
    // open: for 250 ms expected, 151 to 349 pass.
    bool close = actual.size() == expected.size();
    for (std::size_t i = 0; close && i < actual.size(); ++i)
        close = actual[i] > expected[i] - WorkAllowance && actual[i] < expected[i] + WorkAllowance;
    if (close)
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << "times";
    for (const auto time : actual)
        failure << " " << time.count();
    return failure << " ms; expected close to " << ::testing::PrintToString(expected);
}

// Device i answers the requests whose numbers (from 0) answering[i] lists;
// the others' requests or replies are lost.
void answerOnly(FakeDatagramSocket& network, std::vector<std::vector<std::size_t>> answering)
{
    // The lambda keeps its own copy of the lists and its own count, so numbering starts at 0 for
    // each call of answerOnly and runs on over cycles that share one socket. answering[0] is the
    // device whose MAC ends in 1.
    network.answer = [answering, sent = std::size_t{0}](std::span<const std::uint8_t>) mutable {
        std::vector<Datagram> replies;
        for (std::size_t device = 0; device < answering.size(); ++device)
            for (const std::size_t request : answering[device])
                if (request == sent)
                    replies.push_back(discoveryReply(static_cast<std::uint8_t>(device + 1), "device"));
        ++sent;
        return replies;
    };
}

// A discovery cycle against the fake: no socket, no namespace, no waiting.
class Cycle : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The shipped limits: the fake's waits take no time.
        resetEngineState(Timing{});
    }
    void TearDown() override { resetEngineState(timing()); }

    CycleResult run(const std::optional<MacAddress>& sought = std::nullopt)
    {
        return runDiscoveryCycle(network, host, sought);
    }

    FakeDatagramSocket network;
    RecordingHost host;
};

TEST_F(Cycle, WithNothingAnsweringSendsFourRequestsWithinTheQuietWaitAndEndsAtIt)
{
    const CycleResult result = run();

    EXPECT_EQ(result.ending, CycleResult::Ending::Quiet);
    EXPECT_EQ(result.received, 0u);
    EXPECT_EQ(result.stored, 0u);
    EXPECT_EQ(result.requests, SilentLinkRequests);
    // With no reply the gaps are 250, 500 and 125 ms, so the fourth request still falls inside the
    // quiet wait and does not lengthen the cycle.
    EXPECT_TRUE(nearTimes(network.sendTimes(), {0ms, 250ms, 750ms, 875ms}));
    EXPECT_TRUE(nearTimes({timeWaited(network)}, {timing().quietWait})) << "no device: as long as one quiet wait";
    for (const auto& sent : network.records(Call::Send)) {
        EXPECT_EQ(sent.bytes, (Datagram{'T', 'A', 'R', 'Q', 0, 1, 0, 6, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
        EXPECT_EQ(sent.address, dottedQuad(DiscoveryGroup));
        EXPECT_EQ(sent.port, DiscoveryPort);
    }
    // Each socket call, waits included, is made with the table lock held, so whoever else needs
    // that lock has to wait for the cycle.
    for (const auto& record : network.records())
        EXPECT_TRUE(record.tableLockHeld) << static_cast<int>(record.call);
    EXPECT_TRUE(host.calls().empty());
    EXPECT_EQ(deviceTable().count(), 0u);
    EXPECT_EQ(lastDiscoverySend().error, 0);
}

TEST_F(Cycle, StoresEveryDiscoveryReplyAndAnnouncesEachAsItIsStored)
{
    network.answer = [sent = 0](std::span<const std::uint8_t>) mutable {
        if (sent++ > 0)
            return std::vector<Datagram>{};
        return std::vector<Datagram>{
            discoveryReply(1, "one"),
            devsim::encodeResultReply(NetConfigReply, {0x02, 0, 0, 0, 0, 9}, 0, ""),
            discoveryReply(2, "two"),
            discoveryReply(1, "one again"),
        };
    };
    const CycleResult result = run();

    EXPECT_EQ(result.ending, CycleResult::Ending::Quiet);
    // All four datagrams are received, but the result reply is no discovery reply and is not
    // stored. The second one from device 1 carries another name, so it is stored over the first:
    // three stored, two in the table.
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

// The repeats go on while each brings a device not seen before, up to the
// bound, and once past one that drew nothing at all (lost on the way); on a
// clean link they cost no time, since only new devices start the quiet wait
// afresh.
TEST_F(Cycle, RepeatsWhileRepeatsFindNewDevicesAndOnlyNewDevicesProlongTheCycle)
{
    struct Case {
        const char* link;
        std::vector<std::vector<std::size_t>> answering; // per device, the requests it answers
        Times sends;
        std::size_t found;
        std::chrono::milliseconds lasted;
    };
    // In the second case request 2, at 750 ms, finds the device; the one at 1250 ms draws nothing
    // at all, so one more goes out at 1750 ms, and the cycle ends a quiet wait of 1000 ms later,
    // at 2750 ms. A repeat that draws only duplicates is not followed up like that: in the fifth
    // case request 5 does, so there is no request 6. In the last case device 9 answers only
    // request 8, which is past the bound, and stays unfound.
    const Case cases[] = {
        {"clean: every device answers every request", {{0, 1, 2}, {0, 1, 2}}, {0ms, 250ms, 750ms}, 2, 1000ms},
        {"the first two requests lost, and every one after the third",
         {{2}},
         {0ms, 250ms, 750ms, 1250ms, 1750ms},
         1,
         2750ms},
        {"the first three requests lost: the one after the silence finds it",
         {{3}},
         {0ms, 250ms, 750ms, 875ms, 1375ms, 1875ms},
         1,
         2875ms},
        {"each repeat finds one more", {{0}, {2}, {3}}, {0ms, 250ms, 750ms, 1250ms, 1750ms, 2250ms}, 3, 3250ms},
        {"a repeat lost after a new device: the next finds the last",
         {{0, 1, 2, 4, 5, 6, 7}, {2}, {4}},
         {0ms, 250ms, 750ms, 1250ms, 1750ms, 2250ms},
         3,
         3250ms},
        {"the devices gone quiet after the first request", {{0}, {0}}, {0ms, 250ms, 750ms}, 2, 1000ms},
        {"new devices up to the bound",
         {{0}, {1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}},
         {0ms, 250ms, 750ms, 1250ms, 1750ms, 2250ms, 2750ms, 3250ms},
         8,
         4250ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        // Clears the table: a device left from the case before would no longer be new, and the
        // counts and times would change.
        resetEngineState(timing());
        FakeDatagramSocket lossy;
        RecordingHost announced;
        answerOnly(lossy, c.answering);
        const CycleResult result = runDiscoveryCycle(lossy, announced);

        EXPECT_EQ(result.ending, CycleResult::Ending::Quiet);
        EXPECT_TRUE(nearTimes(lossy.sendTimes(), c.sends));
        EXPECT_EQ(result.requests, c.sends.size());
        EXPECT_EQ(deviceTable().count(), c.found);
        EXPECT_EQ(announced.count(HostCall::Update), c.found) << "a duplicate is neither stored nor announced";
        EXPECT_TRUE(nearTimes({timeWaited(lossy)}, {c.lasted}));
    }
}

TEST_F(Cycle, ASoughtDeviceKeepsTheRepeatsGoingUntilItAnswers)
{
    const MacAddress sought{0x02, 0, 0, 0, 0, 2};
    struct Case {
        const char* link;
        std::vector<std::vector<std::size_t>> answering;
        std::size_t requests;
        bool found;
    };
    // Device 1 answers each request but is new only once, so without the sought device the cycle
    // would stop after three. Numbers start at 0, so {5} is the sixth request.
    const Case cases[] = {
        // Its reply is new, so one more request follows it.
        {"it answers the sixth request", {{0, 1, 2, 3, 4, 5, 6, 7}, {5}}, 7, true},
        {"it never answers", {{0, 1, 2, 3, 4, 5, 6, 7}}, MostDiscoveryRequests, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        resetEngineState(timing());
        FakeDatagramSocket lossy;
        answerOnly(lossy, c.answering);
        const CycleResult result = runDiscoveryCycle(lossy, host, sought);

        EXPECT_EQ(result.requests, c.requests);
        EXPECT_EQ(deviceTable().recordFor(sought).has_value(), c.found);
        EXPECT_TRUE(nearTimes({timeWaited(lossy)}, {lossy.sendTimes().back() + timing().quietWait}))
            << "its last repeat gets a whole quiet wait";
    }
}

TEST_F(Cycle, FindingADeviceByMacGivesItsRecordAsItAnswered)
{
    answerOnly(network, {{0}, {4}});
    const DeviceSearch found = findDeviceByMac(network, {0x02, 0, 0, 0, 0, 2}, host);
    // The fake goes on counting from the first search, so the requests here are numbered from 7
    // and draw no reply.
    const DeviceSearch absent = findDeviceByMac(network, {0x02, 0, 0, 0, 0, 7}, host);

    ASSERT_TRUE(found.device.has_value());
    EXPECT_EQ(found.device->ipAddress, dottedQuad("10.0.0.3"));
    // Its reply is new, so a repeat follows; that one drew nothing, so one more.
    EXPECT_EQ(found.cycle.requests, 7u);
    EXPECT_FALSE(absent.device.has_value());
    EXPECT_EQ(absent.cycle.requests, MostDiscoveryRequests);
}

TEST_F(Cycle, RepliesThatCameAfterACycleFoundNothingAreStoredAndTheNextWaitIsLonger)
{
    run();
    ASSERT_EQ(deviceTable().count(), 0u);
    FakeDatagramSocket slow;
    // Queued before the cycle sends anything, which is what makes these late replies. That the
    // cycle before found nothing is remembered by the engine, not the socket: this one is new.
    slow.deliver(discoveryReply(1, "late"));
    slow.deliver(discoveryReply(2, "late"));
    const CycleResult result = runDiscoveryCycle(slow, host);

    EXPECT_EQ(result.lateReplies, 2u);
    EXPECT_EQ(deviceTable().count(), 2u);
    EXPECT_TRUE(nearTimes({timeWaited(slow)}, {LateRepliesWaitFactor * timing().quietWait}));

    // After a cycle that found something, what waits is no sign of a slow link.
    FakeDatagramSocket stray;
    stray.deliver(discoveryReply(3, "stray"));
    EXPECT_EQ(runDiscoveryCycle(stray, host).lateReplies, 0u);
    EXPECT_TRUE(nearTimes({timeWaited(stray)}, {timing().quietWait}));
}

// A sender that never stops must not hold the table, the window or a script.
TEST_F(Cycle, ACycleThatNeverGoesQuietEndsAtItsLimit)
{
    timing().cycleLimit = 100ms;
    network.flood(discoveryReply(1, "flood"));
    // With a datagram always at hand no wait runs out, so the fake's time stands still and the
    // limit has to pass on the real clock. That is why it is shortened to 100 ms above.
    const auto start = std::chrono::steady_clock::now();
    const CycleResult result = run();
    const auto lasted = std::chrono::steady_clock::now() - start;

    EXPECT_EQ(result.ending, CycleResult::Ending::LimitReached);
    EXPECT_GT(result.received, 1u);
    EXPECT_EQ(result.stored, 1u) << "the same reply over and over changes nothing after the first";
    EXPECT_EQ(deviceTable().count(), 1u);
    EXPECT_EQ(host.count(HostCall::Update), result.stored);
    EXPECT_GE(lasted, timing().cycleLimit);
    EXPECT_LT(lasted, timing().cycleLimit + 5s) << "generous: only that it ends";
    for (const auto& wait : network.records(Call::Wait))
        EXPECT_LE(wait.timeout, timing().cycleLimit) << "no wait reaches past the limit";
}

TEST_F(Cycle, ALimitShorterThanTheQuietWaitCutsTheWaitAndEndsTheCycle)
{
    // 200 ms is less than the first repeat's 250 ms as well as the quiet wait, so just the one
    // request goes out.
    timing().cycleLimit = 200ms;
    const CycleResult result = run();

    EXPECT_EQ(result.ending, CycleResult::Ending::LimitReached);
    EXPECT_TRUE(nearTimes({timeWaited(network)}, {timing().cycleLimit}));
    EXPECT_TRUE(nearTimes(network.sendTimes(), {0ms})) << "no repeat after the limit";
}

TEST_F(Cycle, WithoutAChosenAdapterEveryRequestIsAimedAnewElseItLeavesThroughTheChosenOne)
{
    for (const bool chosen : {false, true}) {
        SCOPED_TRACE(chosen ? "chosen" : "none chosen");
        FakeDatagramSocket aimed;
        resetEngineState(timing());
        setDiscoveryAdapter(chosen ? platform::toNetworkOrder(0x0A320002u) : 0u);
        runDiscoveryCycle(aimed, host);

        const auto records = aimed.records();
        ASSERT_GE(records.size(), 2u);
        EXPECT_EQ(records[0].call, chosen ? Call::Send : Call::SetInterface);
        EXPECT_EQ(aimed.records(Call::SetInterface).size(), chosen ? 0u : aimed.records(Call::Send).size());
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
    // The texts are written out in full, so off Windows the test relies on Linux's number 101 for
    // ENETUNREACH and its English wording. A failed wait shows the -1 that select returned, not
    // the error itself.
    const Case cases[] = {
#ifdef _WIN32
        // The system's own text: Windows has one, Wine none.
        {Call::Send, WSAENETUNREACH, CycleResult::Ending::SendFailed,
         "Network Problem \n\nThe discovery request could not be sent: " + platform::socketErrorText(WSAENETUNREACH)
             + " (error 10051)"},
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
        // A message box can stay open as long as the user likes; shown under the lock it would
        // keep everyone else from the table.
        EXPECT_TRUE(calls[0].tableLockFree);
        // A request refused on the way may go out on a repeat; only when none
        // of the cycle's did is the cycle's sending a failure.
        EXPECT_EQ(failing.records(Call::Send).size(), c.failing == Call::Send ? SilentLinkRequests : 1u);
        // Only a refused send is remembered here; after a failed wait the request did go out, so
        // the error stays 0.
        EXPECT_EQ(lastDiscoverySend().error, c.failing == Call::Send ? c.error : 0);
    }
}

} // namespace
} // namespace quillmere::test
