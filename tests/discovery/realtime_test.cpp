#include <atomic>
#include <chrono>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "discovery/device_table.h"
#include "discovery/pinger.h"
#include "discovery/worker.h"
#include "protocol/channel.h"
#include "protocol/exchanges.h"
#include "tests/discovery/engine_fixture.h"
#include "tests/support/engine_state.h"
#include "tests/support/net_counters.h"
#include "tests/support/sanitizer_slowdown.h"
#include "tools/devsim/simulator.h"

namespace quillmere::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The limits at the values the program ships with, once each.
class RealTime : public EngineTest {
protected:
    void SetUp() override
    {
        resetEngineState();
        openProtocolSocket();
    }

    template <typename Action>
    static Clock::duration timed(Action&& action)
    {
        const auto start = Clock::now();
        action();
        return Clock::now() - start;
    }
};

TEST_F(RealTime, ACycleWithNoAnswerLastsOneSecond)
{
    RecordingHost host;
    const auto lasted = timed([&] { runDiscoveryCycle(protocolDatagrams(), host); });
    EXPECT_GE(lasted, 1s);
    EXPECT_LT(lasted, 1200ms);
}

// Counts, where a recording host would keep millions of entries.
class CountingHost : public WorkerHost {
public:
    std::atomic<long> updates{0};
    void postUpdateDiscovery() override { ++updates; }
    void postFinishedDiscovery() override {}
    void runAdapterChoice() override {}
    void showMessageBox(const std::string&, const std::string&) override { ADD_FAILURE() << "no box expected"; }
    void exitProcess(int) override {}
};

// Devices that keep turning up, each within the quiet wait of the one before
// (a network of slow answerers, a sender of ever new MACs): the cycle ends at
// its limit all the same. A flood of one reply holds it no longer than its
// quiet wait, as only new devices do. Half a quiet wait apart, so that a
// device whose every reply the kernel dropped under the flood (a sanitizer
// build on a loaded machine) leaves no gap as long as the quiet wait.
TEST_F(RealTime, DevicesThatKeepTurningUpCannotHoldACyclePastTenSeconds)
{
    constexpr int Before = 22; // the last of them 9.45 s in
    std::vector<devsim::SimDevice> devices;
    for (std::uint8_t i = 0; i <= Before; ++i) {
        devsim::SimDevice& device = devices.emplace_back();
        device.mac = macOf(i + 1);
        device.ipAddress = address("127.0.5.11");
        device.replyDelayMs = i < Before ? 450 * i : 10800; // the last one after the limit
    }
    devices.front().floodMs = 12000;
    devsim::SimulatorOptions options;
    options.http = false;
    devsim::Simulator simulator(devices, options);
    ASSERT_TRUE(simulator.start()) << simulator.error();

    CountingHost host;
    CycleResult result;
    const auto lasted = timed([&] { result = runDiscoveryCycle(protocolDatagrams(), host); });
    EXPECT_EQ(result.ending, CycleResult::Ending::LimitReached);
    EXPECT_GE(lasted, 10s);
    EXPECT_LT(lasted, 10500ms);
    // A sanitizer build cannot drain the flood as fast as it comes, so the
    // kernel drops some of the other devices' single replies there.
    if (SanitizerSlowdown == 1) {
        EXPECT_EQ(deviceTable().count(), static_cast<std::size_t>(Before));
    }
    EXPECT_GT(result.received, 1000u) << "the flood reached the cycle";
    EXPECT_EQ(host.updates.load(), static_cast<long>(deviceTable().count())) << "its copies change nothing";
}

TEST_F(RealTime, AnExchangeWithNoReplyGivesUpAfterTenSeconds)
{
    DeviceMessage message{};
    const NetConfigSettings settings{address("127.0.6.1"), address("255.0.0.0"), 0, macOf(1)};
    ExchangeResult result = ResultOk;
    const auto lasted = timed([&] {
        result = setNetworkConfig(protocolDatagrams(), settings, std::nullopt, ShippedDefaultPassword, &message, true);
    });
    EXPECT_EQ(result, ResultNoReply);
    EXPECT_GE(lasted, 10s);
    EXPECT_LT(lasted, 10300ms);
}

TEST_F(RealTime, AProbeOfARefusingDeviceTriesFourTimesASecondForThirtySeconds)
{
    const long opensBefore = tcpActiveOpens();
    bool answered = true;
    const auto lasted = timed([&] { answered = Pinger::rawPing(address("127.0.5.99")); });
    const long attempts = tcpActiveOpens() - opensBefore;
    EXPECT_FALSE(answered);
    EXPECT_GT(lasted, 30s);
    EXPECT_LT(lasted, 30500ms);
    EXPECT_GE(attempts, 100);
    EXPECT_LE(attempts, 122);
}

TEST_F(RealTime, AProbeWhereNothingAnswersEndsAfterThirtySecondsNotTheSystemsTwoMinutes)
{
    bool answered = true;
    const auto lasted = timed([&] { answered = Pinger::rawPing(address("10.98.0.5")); });
    EXPECT_FALSE(answered);
    EXPECT_GT(lasted, 30s);
    EXPECT_LT(lasted, 30500ms);
}

} // namespace
} // namespace quillmere::test
