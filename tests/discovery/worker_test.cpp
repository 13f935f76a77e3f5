#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include "discovery/device_table.h"
#include "discovery/discovery_schedule.h"
#include "discovery/local_adapters.h"
#include "discovery/worker.h"
#include "platform/socket.h"
#include "platform/socket_seam.h"
#include "protocol/channel.h"
#include "protocol/exchanges.h"
#include "tests/discovery/engine_fixture.h"
#include "tests/support/engine_state.h"
#include "tests/support/message_bytes.h"
#include "tools/devsim/simulator.h"

namespace quillmere::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using devsim::SimDevice;
using devsim::Simulator;
using devsim::SimulatorOptions;

SimDevice device(int index, const char* ip)
{
    SimDevice sim;
    sim.mac = macOf(index);
    sim.ipAddress = address(ip);
    sim.subnetMask = address("255.0.0.0");
    sim.gateway = address("127.0.0.1");
    sim.name = "Device " + std::to_string(index);
    sim.productCode = index;
    return sim;
}

SimulatorOptions quietSimulator()
{
    SimulatorOptions options;
    options.http = false;
    return options;
}

std::vector<DeviceRecord> tableRecords()
{
    std::vector<DeviceRecord> records;
    deviceTable().forEachDevice([&](const DeviceView& device) { records.push_back(recordOf(device)); });
    return records;
}

// Read without the table lock, which a running cycle holds; the descriptor
// does not change while the test looks.
sockaddr_in protocolSocketName()
{
    sockaddr_in name{};
    socklen_t size = sizeof name;
    EXPECT_EQ(getsockname(protocolSocket().descriptor(), reinterpret_cast<sockaddr*>(&name), &size), 0);
    return name;
}

template <typename Value>
Value protocolSocketOption(int name)
{
    Value value{};
    socklen_t size = sizeof value;
    std::lock_guard lock(tableLock());
    EXPECT_EQ(getsockopt(protocolSocket().descriptor(), IPPROTO_IP, name, &value, &size), 0);
    return value;
}

class Worker : public EngineTest {};

TEST_F(Worker, ACycleWithNoDeviceSendsItsRequestsWithinTheQuietWaitAndEndsAfterIt)
{
    Simulator simulator({}, quietSimulator());
    ASSERT_TRUE(simulator.start()) << simulator.error();
    openProtocolSocket();
    RecordingHost host;

    const auto start = Clock::now();
    runDiscoveryCycle(protocolDatagrams(), host);
    const auto lasted = Clock::now() - start;

    // Generous above: a loaded two-core machine may wake the wait late; the exact
    // limits are measured by the real-time tests.
    EXPECT_GE(lasted, timing().quietWait);
    EXPECT_LT(lasted, timing().quietWait + 500ms);
    simulator.waitForRequests(DiscoveryRequest, SilentLinkRequests, 1000);
    const std::vector<std::uint8_t> request = {'T', 'A', 'R', 'Q', 0, 1, 0, 6, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(simulator.requests(), std::vector<std::vector<std::uint8_t>>(SilentLinkRequests, request))
        << "the request, its two repeats and the one after the silence, within the quiet wait";
    EXPECT_TRUE(host.calls().empty());
    EXPECT_EQ(deviceTable().count(), 0u);
}

TEST_F(Worker, TheWorkerPostsOnlyFinishedDiscoveryWhenNoDeviceAnswers)
{
    Simulator simulator({}, quietSimulator());
    ASSERT_TRUE(simulator.start()) << simulator.error();
    RecordingHost host;
    WorkerRun worker(host);

    ASSERT_TRUE(host.waitFor(HostCall::Finished, 1, 2s));
    std::this_thread::sleep_for(2 * timing().quietWait);
    EXPECT_EQ(host.kinds(), std::vector<HostCall::Kind>{HostCall::Finished});
    EXPECT_EQ(simulator.requestCount(DiscoveryRequest), SilentLinkRequests);
    EXPECT_EQ(worker.finish(), 0);
}

TEST_F(Worker, EveryDeviceThatAnswersIsStoredAndAnnounced)
{
    std::vector<SimDevice> devices;
    for (int index = 1; index <= 5; ++index)
        devices.push_back(device(index, ("127.0.5." + std::to_string(10 + index)).c_str()));
    devices[2].productText = "Bench unit";
    Simulator simulator(devices, quietSimulator());
    ASSERT_TRUE(simulator.start()) << simulator.error();
    RecordingHost host;
    WorkerRun worker(host);

    ASSERT_TRUE(host.waitFor(HostCall::Finished, 1, 2s));
    std::vector<HostCall::Kind> expected(5, HostCall::Update);
    expected.push_back(HostCall::Finished);
    EXPECT_EQ(host.kinds(), expected);

    const auto records = tableRecords();
    ASSERT_EQ(records.size(), 5u);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const SimDevice& sent = devices[i];
        const DeviceRecord& stored = records[i];
        EXPECT_EQ(stored.mac, sent.mac);
        EXPECT_EQ(stored.ipAddress, sent.ipAddress);
        EXPECT_EQ(stored.subnetMask, sent.subnetMask);
        EXPECT_EQ(stored.gateway, sent.gateway);
        EXPECT_EQ(std::string(stored.name), *sent.name);
        EXPECT_EQ(std::string(stored.productText), sent.productText);
        EXPECT_EQ(stored.productCode, sent.productCode);
        EXPECT_EQ(stored.messageType, DiscoveryReply);
    }
}

TEST_F(Worker, ADeviceThatAnswersTwiceIsStoredOnceWithItsLatestReply)
{
    SimDevice twice = device(1, "127.0.5.11");
    twice.answerTwice = true;
    SimDevice first = device(2, "127.0.5.12");
    first.name = "first reply";
    SimDevice second = first;
    second.name = "second reply";
    second.ipAddress = address("127.0.5.13");
    Simulator simulator({twice, first, second}, quietSimulator());
    ASSERT_TRUE(simulator.start()) << simulator.error();
    RecordingHost host;
    WorkerRun worker(host);

    ASSERT_TRUE(host.waitFor(HostCall::Finished, 1, 2s));
    // The repeats draw both replies for the shared MAC again, each a change;
    // the device that answers twice alike changes nothing the second time.
    EXPECT_EQ(host.count(HostCall::Update), 1 + 2 * CleanLinkRequests);
    EXPECT_EQ(tableNames(), (std::vector<std::string>{"Device 1", "second reply"}));
    EXPECT_EQ(tableRecords().at(1).ipAddress, address("127.0.5.13"));
}

// Datagrams sent at intervals shorter than the quiet wait: a device new to
// the cycle keeps it going, and only DiscoveryReplies are stored.
TEST_F(Worker, OnlyDiscoveryRepliesAreStoredAndEveryNewDeviceRestartsTheQuietWait)
{
    timing().quietWait = 300ms;
    const auto pace = timing().quietWait / 3;
    openProtocolSocket();
    RecordingHost host;
    std::thread cycle([&] { runDiscoveryCycle(protocolDatagrams(), host); });

    // The cycle's socket got its port from the request it sent to the group.
    std::this_thread::sleep_for(20ms);
    const sockaddr_in cycleSocket = protocolSocketName();
    ASSERT_NE(cycleSocket.sin_port, 0);

    const MacAddress early = macOf(7);
    const std::vector<std::vector<std::uint8_t>> datagrams = {
        message(DiscoveryReply, join({macField(macOf(1)), textField(TagName, "one")})),
        withMagic(message(DiscoveryReply, join({macField(macOf(2)), textField(TagName, "fake")})), "TARX"),
        // Decoding stops at tag 12; what came before it is kept.
        message(DiscoveryReply, join({macField(early), field(TagIpAddress, {127, 0, 5, 77}), field(12, {1}),
                                      textField(TagName, "lost")})),
        message(NetConfigReply, join({macField(macOf(1)), field(TagResultFlag, {0})})),
        message(RebootReply, join({macField(macOf(1)), field(TagResultFlag, {0})})),
    };
    platform::Socket sender = platform::createUdpSocket();
    const auto start = Clock::now();
    for (const auto& datagram : datagrams) {
        std::this_thread::sleep_for(pace);
        ASSERT_GT(platform::sendTo(sender, datagram, address("127.0.0.1"), ntohs(cycleSocket.sin_port)), 0);
    }
    cycle.join();
    const auto lasted = Clock::now() - start;

    EXPECT_GE(lasted, 3 * pace + timing().quietWait) << "a quiet wait after the last new device";
    EXPECT_EQ(host.kinds(), std::vector<HostCall::Kind>(2, HostCall::Update));
    const auto records = tableRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(std::string(records[0].name), "one");
    EXPECT_EQ(records[1].mac, early);
    EXPECT_EQ(records[1].ipAddress, address("127.0.5.77"));
    EXPECT_EQ(std::string(records[1].name), "(none)");
}

TEST_F(Worker, ClearAndRediscoverDuringACycleWaitsForItAndRunsExactlyOneMoreCycle)
{
    SimDevice slow = device(1, "127.0.5.11");
    slow.replyDelayMs = 100;
    Simulator simulator({slow}, quietSimulator());
    ASSERT_TRUE(simulator.start()) << simulator.error();
    RecordingHost host;
    // The worker stays in its first FinishedDiscovery until both wake-ups
    // below are given, so that it cannot take one before the other comes
    // however the threads are scheduled. Nothing in between may return early.
    std::promise<void> bothGiven;
    host.finishedDiscovery = [given = bothGiven.get_future().share()] { given.wait(); };
    WorkerRun worker(host);

    simulator.waitForRequests(DiscoveryRequest, 1, 2000);
    EXPECT_EQ(simulator.requestCount(DiscoveryRequest), 1u);
    deviceTable().clearAndRediscover();
    // The late reply was stored inside the cycle, so a call that waited for the
    // cycle's end returns after it.
    const std::size_t updatesWhenCleared = host.count(HostCall::Update);
    // A second wake-up before the worker looks again starts no further cycle.
    wakeEvent().set();
    bothGiven.set_value();

    EXPECT_GE(updatesWhenCleared, 1u);
    ASSERT_TRUE(host.waitFor(HostCall::Finished, 2, 3s));
    std::this_thread::sleep_for(3 * timing().quietWait);
    // Two cycles, each with at least its scheduled repeats; a slow reply that a
    // loaded machine delivers after a repeat counts as that repeat's find and
    // draws one more, so the count has no upper bound of its own: the calls
    // below show that no third cycle ran.
    EXPECT_GE(simulator.requestCount(DiscoveryRequest), 2 * CleanLinkRequests);
    EXPECT_EQ(host.kinds(), (std::vector<HostCall::Kind>{HostCall::Update, HostCall::Finished, HostCall::Update,
                                                         HostCall::Finished}));
    EXPECT_EQ(deviceTable().count(), 1u);
}

TEST_F(Worker, AnExchangeStartedDuringACycleWaitsForItsEndAndGetsItsOwnReply)
{
    SimDevice slow = device(1, "127.0.5.11");
    slow.replyDelayMs = 100;
    const SimDevice prompt = device(2, "127.0.5.12");
    Simulator simulator({slow, prompt}, quietSimulator());
    ASSERT_TRUE(simulator.start()) << simulator.error();
    RecordingHost host;
    WorkerRun worker(host);

    simulator.waitForRequests(DiscoveryRequest, 1, 2000);
    DeviceMessage message{};
    const NetConfigSettings settings{address("127.0.6.2"), prompt.subnetMask, prompt.gateway, prompt.mac};
    EXPECT_EQ(setNetworkConfig(protocolDatagrams(), settings, std::nullopt, ShippedDefaultPassword, &message, false),
              ResultOk);

    // The slow device's reply, stored inside the cycle, came before the exchange could start.
    EXPECT_GE(host.count(HostCall::Update), 2u);
    EXPECT_EQ(simulator.devices().at(1).ipAddress, address("127.0.6.2"));
    EXPECT_EQ(deviceTable().count(), 2u);
}

TEST_F(Worker, AFailedSendEndsTheCycleAndIsShownAfterTheTableLockIsReleased)
{
    platform::Socket closed;
    platform::SystemDatagramSocket broken(closed);
    RecordingHost host;
    runDiscoveryCycle(broken, host);

    const auto calls = host.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, HostCall::MessageBox);
    EXPECT_EQ(calls[0].caption, "");
    EXPECT_EQ(calls[0].text,
              "Network Problem \n\nThe discovery request could not be sent: Bad file descriptor (error 9)");
    EXPECT_TRUE(calls[0].tableLockFree);
    EXPECT_EQ(lastDiscoverySend().error, EBADF);
}

TEST_F(Worker, SetUpWithoutAnAdapterLeavesTheSocketUnboundAndAsksForNoChoice)
{
    // The loopback namespace has no address but loopback's.
    ASSERT_EQ(localAddressCount(), 0);
    RecordingHost host;
    ASSERT_EQ(setUpProtocolSocket(host), SetUpResult::Ready);

    EXPECT_TRUE(host.calls().empty());
    EXPECT_EQ(protocolSocketOption<int>(IP_MULTICAST_TTL), 64);
    EXPECT_EQ(protocolSocketOption<in_addr>(IP_MULTICAST_IF).s_addr, 0u);
    EXPECT_EQ(protocolSocketName().sin_port, 0);
}

TEST_F(Worker, SetUpWithAnAdapterBindsToItAndSendsTheGroupThroughIt)
{
    setDiscoveryAdapter(address("127.0.0.1"));
    RecordingHost host;
    ASSERT_EQ(setUpProtocolSocket(host), SetUpResult::Ready);

    EXPECT_TRUE(host.calls().empty());
    EXPECT_EQ(protocolSocketName().sin_addr.s_addr, address("127.0.0.1"));
    EXPECT_EQ(protocolSocketOption<in_addr>(IP_MULTICAST_IF).s_addr, address("127.0.0.1"));
}

struct FatalCase {
    const char* what;
    bool injected; // through the socket layer's seam, else a real failure
    platform::seam::Call call;
    int error;
    const char* adapter; // nullptr: none chosen
    int exitCode;
    const char* text;
    bool socketOpenAtExit;
};

class WorkerSetUpFailure : public Worker, public ::testing::WithParamInterface<FatalCase> {};

TEST_P(WorkerSetUpFailure, ShowsItsBoxThenEndsTheProcessBeforeAnyCycle)
{
    const FatalCase& c = GetParam();
    Simulator simulator({device(1, "127.0.5.11")}, quietSimulator());
    ASSERT_TRUE(simulator.start()) << simulator.error();
    if (c.adapter)
        setDiscoveryAdapter(address(c.adapter));
    if (c.injected)
        platform::seam::failCall(c.call, c.error);

    RecordingHost host;
    EXPECT_EQ(discoveryThreadMain(host), c.exitCode);

    const auto calls = host.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, HostCall::MessageBox);
    EXPECT_EQ(calls[0].caption, "Error");
    EXPECT_EQ(calls[0].text, c.text);
    EXPECT_EQ(calls[1].kind, HostCall::Exit);
    EXPECT_EQ(calls[1].exitCode, c.exitCode);
    EXPECT_EQ(calls[1].socketOpen, c.socketOpenAtExit);
    std::this_thread::sleep_for(timing().quietWait);
    EXPECT_EQ(simulator.requestCount(DiscoveryRequest), 0u);
}

using platform::seam::Call;
INSTANTIATE_TEST_SUITE_P(
    Cases, WorkerSetUpFailure,
    ::testing::Values(FatalCase{"StartUp", true, Call::StartUp, 10091, nullptr, -1,
                                "Network Initialization Failed \n\nWinsock DLL error code: 10091", false},
                      FatalCase{"Socket", true, Call::CreateSocket, EMFILE, nullptr, -2,
                                "Network Problem \n\nSocket error code: -1", false},
                      FatalCase{"InjectedBind", true, Call::Bind, EADDRINUSE, "127.0.0.1", -4,
                                "Network Failure.\n(Binding socket failed! Error: 98)", false},
                      FatalCase{"AdapterGone", false, Call::Bind, 0, "10.77.0.1", -4,
                                "Network Failure.\n(Binding socket failed! Error: 99)", false},
                      FatalCase{"MulticastInterface", true, Call::SetOption, ENOPROTOOPT, "127.0.0.1", -5,
                                "Network Problem \n(setsockopt-if failure:  Error code: 92)\n", true}),
    [](const auto& tested) { return std::string(tested.param.what); });

// The box of a bind failure comes while the socket is still open; it is closed
// between the box and the exit.
TEST_F(Worker, ABindFailureClosesTheSocketOnlyAfterItsBox)
{
    setDiscoveryAdapter(address("10.77.0.1"));
    RecordingHost host;
    EXPECT_EQ(setUpProtocolSocket(host), SetUpResult::BindFailed);
    const auto calls = host.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[0].socketOpen);
    EXPECT_FALSE(calls[1].socketOpen);
}

} // namespace
} // namespace quillmere::test
