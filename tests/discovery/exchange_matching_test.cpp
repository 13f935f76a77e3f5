#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/socket.h"
#include "protocol/channel.h"
#include "protocol/decode.h"
#include "protocol/exchanges.h"
#include "tests/support/engine_state.h"
#include "tests/support/fake_datagram_socket.h"
#include "tools/devsim/reply_encoder.h"

namespace quillmere::test {
namespace {

using namespace std::chrono_literals;
using Call = FakeDatagramSocket::Call;

constexpr MacAddress Asked = {0x02, 0, 0, 0, 0, 1};
constexpr MacAddress Other = {0x02, 0, 0, 0, 0, 2};
constexpr std::uint8_t Success = 0;
constexpr std::uint8_t Refusal = 0xFF;

Datagram configReply(const MacAddress& mac, std::uint8_t flag)
{
    return devsim::encodeResultReply(NetConfigReply, mac, flag, flag == Refusal ? "Invalid password" : "");
}

Datagram rebootReply(const MacAddress& mac)
{
    return devsim::encodeResultReply(RebootReply, mac, Success, "");
}

Datagram discoveryReplyOf(const MacAddress& mac)
{
    devsim::SimDevice device;
    device.mac = mac;
    return devsim::encodeDiscoveryReply(device);
}

// The exchanges against the fake, given in place of the protocol socket.
class ExchangeMatching : public ::testing::Test {
protected:
    void SetUp() override
    {
        Timing limits;
        limits.replyWait = 300ms;
        resetEngineState(limits);
    }
    void TearDown() override { resetEngineState(timing()); }

    ExchangeResult change(FakeDatagramSocket& socket, const std::optional<std::string>& password = std::nullopt,
                          bool reboot = false)
    {
        // The addresses travel as they are; only the MAC picks the reply.
        const NetConfigSettings settings{0x0106000Au, 0x0000FFFFu, 0x0100000Au, Asked};
        return setNetworkConfig(socket, settings, password, ShippedDefaultPassword, &deviceMessage, reboot);
    }

    FakeDatagramSocket network;
    DeviceMessage deviceMessage{};
};

// The protocol carries no request number: only what arrives after the request
// and names the device (or names none) with the reply's type can answer it.
TEST_F(ExchangeMatching, OnlyAReplyOfTheRightTypeAndDeviceThatCameAfterTheRequestAnswersIt)
{
    struct Case {
        const char* what;
        std::vector<Datagram> waitingBefore;
        std::vector<Datagram> arrivingAfter;
        ExchangeResult expected;
    };
    const Case cases[] = {
        {"the device's success", {}, {configReply(Asked, Success)}, ResultOk},
        {"the device's refusal", {}, {configReply(Asked, Refusal)}, ResultRefused},
        {"a success left over from before, then silence", {configReply(Asked, Success)}, {}, ResultNoReply},
        {"a duplicated refusal left over, then the success",
         {configReply(Asked, Refusal)},
         {configReply(Asked, Success)},
         ResultOk},
        {"another device's success, then the refusal",
         {},
         {configReply(Other, Success), configReply(Asked, Refusal)},
         ResultRefused},
        {"the device's discovery reply, then the success",
         {},
         {discoveryReplyOf(Asked), configReply(Asked, Success)},
         ResultOk},
        {"a reboot reply is no configuration reply", {}, {rebootReply(Asked)}, ResultNoReply},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDatagramSocket exchanged;
        for (const Datagram& datagram : c.waitingBefore)
            exchanged.deliver(datagram);
        exchanged.answer = [&c](std::span<const std::uint8_t>) { return c.arrivingAfter; };

        EXPECT_EQ(change(exchanged), c.expected);
        const auto records = exchanged.records();
        ASSERT_GE(records.size(), 2u);
        EXPECT_EQ(records[0].call, Call::Discard);
        EXPECT_EQ(records[0].result, static_cast<long>(c.waitingBefore.size()));
        EXPECT_EQ(records[1].call, Call::Send);
        for (const auto& record : records)
            EXPECT_TRUE(record.tableLockHeld) << static_cast<int>(record.call);
    }
}

TEST_F(ExchangeMatching, TheRequestCarriesTheDeviceAndPasswordAndARebootFollowsOnlyASuccess)
{
    network.answer = [](std::span<const std::uint8_t> sent) {
        return std::vector<Datagram>{sent[5] == NetConfigRequest ? configReply(Asked, Success) : rebootReply(Asked)};
    };
    EXPECT_EQ(change(network, std::string("s3cret"), true), ResultOk);

    const auto sent = network.records(Call::Send);
    ASSERT_EQ(sent.size(), 2u);
    for (const auto& request : sent) {
        EXPECT_EQ(request.port, DiscoveryPort);
        const std::string tail(request.bytes.end() - 6, request.bytes.end());
        EXPECT_EQ(tail, "s3cret");
    }
    EXPECT_EQ(sent[0].bytes[5], NetConfigRequest);
    EXPECT_EQ(sent[1].bytes[5], RebootRequest);

    FakeDatagramSocket refusing;
    refusing.answer = [](std::span<const std::uint8_t>) { return std::vector<Datagram>{configReply(Asked, Refusal)}; };
    EXPECT_EQ(change(refusing, std::nullopt, true), ResultRefused);
    EXPECT_EQ(std::string(deviceMessage.data()), "Invalid password");
    EXPECT_EQ(refusing.records(Call::Send).size(), 1u);
}

TEST_F(ExchangeMatching, NoReplyWaitsOnceForTheWholeReplyWait)
{
    EXPECT_EQ(change(network), ResultNoReply);
    const auto waits = network.records(Call::Wait);
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_LE(waits[0].timeout, timing().replyWait);
    EXPECT_GT(waits[0].timeout, timing().replyWait - 100ms);
}

// Senders that outpace the exchange keep the socket full to the end.
TEST_F(ExchangeMatching, AStreamOfOtherDatagramsEndsTheWaitAtItsLimit)
{
    network.flood(configReply(Other, Success));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(change(network), ResultNoReply);
    const auto lasted = std::chrono::steady_clock::now() - start;

    EXPECT_GE(lasted, timing().replyWait);
    EXPECT_LT(lasted, timing().replyWait + 5s) << "generous: only that it ends";
    EXPECT_GT(network.records(Call::Receive).size(), 1u);
}

TEST_F(ExchangeMatching, AFailingSocketIsANetworkFailureAndNothingFollowsIt)
{
    struct Case {
        const char* what;
        Call failing;
        int error;
        bool repeated; // whether the request went again within the reply wait
    };
    // A send refused on the way out (a packet filter's drop says EPERM) may
    // pass on a repeat, so the repeats still go; one with nowhere to go fails at once.
    const Case cases[] = {
        {"send", Call::Send, ENETDOWN, false},
        {"send refused by a filter", Call::Send, platform::SendRefusedByFilter, true},
        {"wait", Call::Wait, ENETDOWN, false},
        {"receive", Call::Receive, ENETDOWN, false},
    };
    // Repeats within this fixture's short reply wait.
    const auto firstResend = timing().firstResend;
    timing().firstResend = 50ms;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDatagramSocket failing;
        failing.answer = [](std::span<const std::uint8_t>) {
            return std::vector<Datagram>{configReply(Asked, Success)};
        };
        failing.fail(c.failing, c.error);
        EXPECT_EQ(change(failing, std::nullopt, true), ResultNetworkFailure);
        EXPECT_EQ(failing.records(Call::Send).size() > 1, c.repeated);
    }
    timing().firstResend = firstResend;

    FakeDatagramSocket closed;
    closed.open = false;
    EXPECT_EQ(change(closed), ResultNetworkFailure);
    EXPECT_EQ(rebootDevice(closed, Asked, ShippedDefaultPassword, &deviceMessage), ResultNetworkFailure);
    EXPECT_TRUE(closed.records().empty());
}

} // namespace
} // namespace quillmere::test

namespace quillmere::test {
namespace {

// A lost request or reply: the same bytes go again at doubling intervals
// within the reply wait, and a reply to any of them is taken; a device that
// restarts on the RebootRequest gets its first repeat only after twice the
// round trip its NetConfigReply took.
TEST(ExchangeRetransmission, TheRequestGoesAgainUntilAReplyComesWithinTheReplyWait)
{
    struct Case {
        const char* link;
        std::size_t answered; // the sends (from 0) that draw the replies; 99: none
        bool reboot;
        bool rebootAnswered;
        ExchangeResult expected;
        std::vector<std::chrono::milliseconds> sends;
    };
    const Case cases[] = {
        {"nothing answers", 99, false, false, ResultNoReply, {0ms, 500ms, 1500ms, 3500ms, 7500ms}},
        {"the third request answered", 2, false, false, ResultOk, {0ms, 500ms, 1500ms}},
        {"the restart answered", 3, true, true, ResultOk, {0ms, 500ms, 1500ms, 3500ms, 3500ms}},
        // The NetConfigReply came 1.5 s after the first request: the
        // RebootRequest goes again 3 s after it, then 1 and 2 s later; the
        // next would come past its reply wait.
        {"the restart unanswered", 2, true, false, ResultNoReply, {0ms, 500ms, 1500ms, 1500ms, 4500ms, 5500ms, 7500ms}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        resetEngineState(Timing{});
        FakeDatagramSocket network;
        network.answer = [&, sent = std::size_t{0}](std::span<const std::uint8_t> request) mutable {
            const bool configuring = messageType(request) == NetConfigRequest;
            if ((configuring && sent++ != c.answered) || (!configuring && !c.rebootAnswered))
                return std::vector<Datagram>{};
            return std::vector<Datagram>{configuring ? configReply(Asked, Success) : rebootReply(Asked)};
        };
        DeviceMessage message{};
        const NetConfigSettings settings{0x0106000Au, 0x0000FFFFu, 0x0100000Au, Asked};
        EXPECT_EQ(setNetworkConfig(network, settings, std::nullopt, ShippedDefaultPassword, &message, c.reboot),
                  c.expected);

        const auto sent = network.records(Call::Send);
        const auto times = network.sendTimes();
        ASSERT_EQ(times.size(), c.sends.size());
        for (std::size_t i = 0; i < times.size(); ++i) {
            EXPECT_NEAR(static_cast<double>(times[i].count()), static_cast<double>(c.sends[i].count()), 100)
                << "send " << i;
            const bool rebooting = messageType(sent[i].bytes) == RebootRequest;
            EXPECT_EQ(sent[i].bytes, rebooting ? sent.back().bytes : sent.front().bytes) << "the same bytes";
        }
    }
    resetEngineState(Timing{});
}

} // namespace
} // namespace quillmere::test
