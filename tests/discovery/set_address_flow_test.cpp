/*
 * Checks how an address change is carried through to its end: which password goes out when, what
 * is concluded from a lost reply, and which waits the host is asked to hold. FlowRecorder stands
 * in for the host and logs the steps. The first tests hand exchangeWithPasswords() a lambda as the
 * exchange; the later ones run setDeviceAddress() over a FakeDatagramSocket whose `answer`
 * callback parses each request and builds the device's replies. The fake is put in after the
 * engine state is reset and before the flow starts, and a test that resets again repeats this.
 */
#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "discovery/set_address_flow.h"
#include "protocol/channel.h"
#include "protocol/decode.h"
#include "tests/support/engine_state.h"
#include "tests/support/fake_datagram_socket.h"
#include "tools/devsim/reply_encoder.h"
#include "tools/devsim/request_parser.h"

namespace quillmere {
namespace {

// One scripted reply of the device: its result and, on refusal, its words.
struct Reply {
    ExchangeResult result;
    std::string words;
};

// Records what the flow asks and runs each exchange only inside a wait.
class FlowRecorder : public FlowHost {
public:
    explicit FlowRecorder(std::optional<std::string> password) : password_(std::move(password)) {}

    std::optional<std::string> devicePassword() override
    {
        ++asked;
        return password_;
    }

    // A probe is recorded, not run: it would connect over TCP.
    void wait(FlowStep step, const std::function<void()>& work) override
    {
        steps.push_back(step);
        waiting = true;
        // Without the work the flow's finding keeps its starting value, so a skipped probe counts
        // as one that got no answer.
        if (step != FlowStep::Probe)
            work();
        waiting = false;
    }

    // Takes the number of steps logged so far: 2 means the call came after two waits had begun and
    // before a third. If `takenAfter` has no value, the call never came.
    void settingsTaken() override { takenAfter = steps.size(); }

    int asked = 0;
    bool waiting = false;
    std::vector<FlowStep> steps;
    std::optional<std::size_t> takenAfter; // steps before settingsTaken()

private:
    std::optional<std::string> password_;
};

// Each case scripts the replies in order and lists the passwords that must have gone out. Only
// ResultRefused leads to a second attempt; a missing reply ends the exchange, since it says
// nothing about the password.
TEST(ExchangeWithPasswords, TriesTheDefaultThenTheDevicePasswordOnRefusalOnly)
{
    struct Case {
        const char* what;
        std::vector<Reply> replies;
        std::optional<std::string> devicePassword;
        std::vector<std::optional<std::string>> sent; // none: the default password
        int asked;
        ExchangeResult result;
        std::vector<std::string> words; // each attempt's
    };
    const Case cases[] = {
        {"the default is taken", {{ResultOk, ""}}, "s3cret", {std::nullopt}, 0, ResultOk, {""}},
        {"no reply is not a refusal", {{ResultNoReply, ""}}, "s3cret", {std::nullopt}, 0, ResultNoReply, {""}},
        {"refused, then taken",
         {{ResultRefused, "Wrong"}, {ResultOk, ""}},
         "s3cret",
         {std::nullopt, "s3cret"},
         1,
         ResultOk,
         {"Wrong", ""}},
        {"refused, and no password to be had",
         {{ResultRefused, "Wrong"}},
         std::nullopt,
         {std::nullopt},
         1,
         ResultRefused,
         {"Wrong"}},
        {"an empty password is still a password",
         {{ResultRefused, ""}, {ResultOk, ""}},
         "",
         {std::nullopt, ""},
         1,
         ResultOk,
         {"", ""}},
        {"refused twice, each attempt with its own words",
         {{ResultRefused, "Wrong"}, {ResultRefused, ""}},
         "guess",
         {std::nullopt, "guess"},
         1,
         ResultRefused,
         {"Wrong", ""}},
        {"refused, then no reply",
         {{ResultRefused, "Wrong"}, {ResultNoReply, ""}},
         "guess",
         {std::nullopt, "guess"},
         1,
         ResultNoReply,
         {"Wrong", ""}},
    };
    for (const Case& c : cases) {
        FlowRecorder host(c.devicePassword);
        std::vector<std::optional<std::string>> sent;
        bool outsideWait = false;
        const PasswordedOutcome outcome = exchangeWithPasswords(
            [&](const std::optional<std::string>& password, DeviceMessage* message) {
                outsideWait = outsideWait || !host.waiting;
                // `sent` holds one entry per earlier attempt, so its size picks the next reply;
                // at() throws if more attempts are made than were scripted, instead of reading
                // past the end.
                const Reply& reply = c.replies.at(sent.size());
                sent.push_back(password);
                // No terminator is copied, so reading the words back as a C string relies on the
                // buffer starting as zeros. Each attempt also needs a buffer of its own: in the
                // case refused twice, the second copies nothing and must read as empty, not as the
                // first one's "Wrong".
                std::copy(reply.words.begin(), reply.words.end(), message->begin());
                return reply.result;
            },
            host);
        EXPECT_EQ(sent, c.sent) << c.what;
        EXPECT_EQ(host.asked, c.asked) << c.what;
        EXPECT_EQ(outcome.result(), c.result) << c.what;
        EXPECT_EQ(outcome.retried(), c.sent.size() > 1) << c.what;
        std::vector<std::string> words;
        for (const Attempt& attempt : outcome.attempts)
            words.emplace_back(attempt.deviceMessage.data());
        EXPECT_EQ(words, c.words) << c.what;
        EXPECT_FALSE(outsideWait) << c.what << ": every exchange waits in the host's wait";
        EXPECT_EQ(host.steps, std::vector<FlowStep>(c.sent.size(), FlowStep::Exchange)) << c.what;
    }
}

// The exchange fills every byte and leaves no terminator, while the words are read back as a C
// string. The expected length of DeviceMessageSize - 1 means that the last byte has to become the
// end of the text again.
TEST(ExchangeWithPasswords, WordsThatFillTheBufferEndInsideIt)
{
    FlowRecorder host(std::nullopt);
    const PasswordedOutcome outcome = exchangeWithPasswords(
        [](const std::optional<std::string>&, DeviceMessage* message) {
            message->fill('W');
            return ResultRefused;
        },
        host);
    EXPECT_EQ(std::string(outcome.last().deviceMessage.data()), std::string(DeviceMessageSize - 1, 'W'));
}

// The whole flow against a scripted device behind the recording fake: the
// settings go out with each password in turn, and the settle pause and the
// probe follow only a change the device took.
class SetDeviceAddress : public ::testing::Test {
protected:
    void SetUp() override
    {
        Timing limits;
        limits.replyWait = std::chrono::milliseconds(300);
        // With a zero pause the Settle step is still asked of the host, so its place in the order
        // can be checked without waiting.
        limits.settleAfterChange = std::chrono::milliseconds(0);
        test::resetEngineState(limits);
        replaceProtocolDatagrams(&network);
    }
    // Runs before the fixture's members are destroyed, so the state is reset while the fake handed
    // over by pointer still exists.
    void TearDown() override { test::resetEngineState(timing()); }

    // The device answers its n-th NetConfigRequest with flags[n]; past the
    // end of `flags`, it is silent.
    void answerWith(std::vector<std::uint8_t> flags)
    {
        passwords.clear();
        network.answer = [this, flags](std::span<const std::uint8_t> sent) {
            const auto request = configRequest(sent);
            if (!request)
                return std::vector<test::Datagram>{};
            // Noted before the length check, so `passwords` also lists requests that get no reply,
            // repeats included. The first request makes the size 1 and takes flags[0].
            passwords.push_back(request->password);
            if (passwords.size() > flags.size())
                return std::vector<test::Datagram>{};
            const std::uint8_t flag = flags[passwords.size() - 1];
            return std::vector<test::Datagram>{
                devsim::encodeResultReply(NetConfigReply, Device, flag, flag == ResultFlagRefused ? "Wrong" : "")};
        };
    }

    // Gives no value for bytes that do not parse and for other request types, so neither uses up a
    // flag in answerWith().
    static std::optional<devsim::ParsedRequest> configRequest(std::span<const std::uint8_t> sent)
    {
        const auto parsed = devsim::parseRequest(sent);
        const auto* request = std::get_if<devsim::ParsedRequest>(&parsed);
        if (request && request->type == NetConfigRequest)
            return *request;
        return std::nullopt;
    }

    static constexpr MacAddress Device = {0x02, 0, 0, 0, 0, 1};
    static constexpr NetConfigSettings Settings{0x0A00000Au, 0x00FFFFFFu, 0x0100000Au, Device};

    test::FakeDatagramSocket network;
    std::vector<std::string> passwords; // each NetConfigRequest's, as the device read it
};

TEST_F(SetDeviceAddress, RefusedThenTakenThenSettledAndProbed)
{
    answerWith({ResultFlagRefused, ResultFlagAccepted});
    FlowRecorder host("s3cret");
    const SetAddressOutcome outcome = setDeviceAddress({Settings, "site", false, true}, host);
    EXPECT_EQ(outcome.exchanges.result(), ResultOk);
    EXPECT_EQ(passwords, (std::vector<std::string>{"site", "s3cret"}));
    EXPECT_EQ(std::string(outcome.exchanges.attempts.front().deviceMessage.data()), "Wrong");
    EXPECT_EQ(host.steps,
              (std::vector<FlowStep>{FlowStep::Exchange, FlowStep::Exchange, FlowStep::Settle, FlowStep::Probe}));
    EXPECT_EQ(host.takenAfter, std::optional<std::size_t>(2)) << "told after the exchanges, before the pause";
    EXPECT_EQ(outcome.answers, std::optional<bool>(false)) << "the probe the host did not run found nothing";
}

TEST_F(SetDeviceAddress, NothingFollowsAChangeNotTakenOrNotToBeProbed)
{
    const struct {
        const char* what;
        std::vector<std::uint8_t> flags;
        bool probe;
        ExchangeResult result;
    } cases[] = {
        {"taken, no probe wanted", {ResultFlagAccepted}, false, ResultOk},
        {"refused, no password to be had", {ResultFlagRefused}, true, ResultRefused},
    };
    for (const auto& c : cases) {
        answerWith(c.flags);
        FlowRecorder host(std::nullopt);
        const SetAddressOutcome outcome = setDeviceAddress({Settings, "site", false, c.probe}, host);
        EXPECT_EQ(outcome.exchanges.result(), c.result) << c.what;
        // Tests for no value at all: a probe that was asked for but found nothing would leave
        // false, as in the test above.
        EXPECT_FALSE(outcome.answers) << c.what;
        EXPECT_EQ(host.steps, std::vector<FlowStep>{FlowStep::Exchange}) << c.what;
        // An accepted change without a probe is not announced through settingsTaken() either, and
        // it has no Settle step.
        EXPECT_FALSE(host.takenAfter) << c.what;
    }
}

// A device behind the recording fake that acts on every request it gets,
// whose replies may be lost on the way back.
class LostReplies : public SetDeviceAddress {
protected:
    // Each flag acts separately, so a device may take the settings and still seem silent. The name
    // hides the fixture's MAC constant, which has to be written SetDeviceAddress::Device here.
    struct Device {
        bool takesSettings = true;
        bool changeReplyLost = false;
        bool restartReplyLost = false;
        bool answersSearch = true;
    };

    void behaveAs(Device device)
    {
        state = devsim::SimDevice{};
        state.mac = SetDeviceAddress::Device;
        state.ipAddress = 0x0500000Au;
        restarts = 0;
        network.answer = [this, device](std::span<const std::uint8_t> sent) {
            const auto parsed = devsim::parseRequest(sent);
            const auto* request = std::get_if<devsim::ParsedRequest>(&parsed);
            std::vector<test::Datagram> replies;
            if (!request)
                return replies;
            // Encodes the state at this moment, so a search after a change that was taken shows
            // the new settings even when the change's reply was lost.
            if (request->type == DiscoveryRequest && device.answersSearch)
                replies.push_back(devsim::encodeDiscoveryReply(state));
            if (request->type == NetConfigRequest) {
                if (device.takesSettings) {
                    state.ipAddress = request->ipAddress;
                    state.subnetMask = request->subnetMask;
                    state.gateway = request->gateway;
                }
                if (!device.changeReplyLost)
                    replies.push_back(devsim::encodeResultReply(NetConfigReply, state.mac, ResultFlagAccepted, ""));
            }
            if (request->type == RebootRequest) {
                // Counted whether or not the reply gets through, and a repeated request would
                // count again; an expected 1 thus also means that no repeat reached the device.
                ++restarts;
                if (!device.restartReplyLost)
                    replies.push_back(devsim::encodeResultReply(RebootReply, state.mac, ResultFlagAccepted, ""));
            }
            return replies;
        };
    }

    devsim::SimDevice state;
    int restarts = 0;
};

TEST_F(LostReplies, AChangeWithoutAConfirmedEndIsLookedForByMacAndReportedAsItIs)
{
    using S = FlowStep;
    // A lost change reply leads to a Search, and what it finds decides the outcome: new settings
    // count as set and any restart asked for follows, old ones give NotSet, and no find gives
    // Unknown. The last two send no restart.
    const struct {
        const char* what;
        Device device;
        bool restart;
        ChangeOutcome change;
        int restarts;
        // A confirmed change and its restart share one Exchange wait; a change confirmed only by
        // the search needs a second one for the restart.
        std::vector<FlowStep> steps;
    } cases[] = {
        {"all confirmed", {}, true, ChangeOutcome::Set, 1, {S::Exchange, S::Settle, S::Probe}},
        {"the restart's reply lost",
         {.restartReplyLost = true},
         true,
         ChangeOutcome::SetRestartUnconfirmed,
         1,
         {S::Exchange, S::Settle, S::Probe}},
        {"the change's reply lost, found set, then restarted",
         {.changeReplyLost = true},
         true,
         ChangeOutcome::Set,
         1,
         {S::Exchange, S::Search, S::Exchange, S::Settle, S::Probe}},
        {"the change's reply lost, found set, no restart asked",
         {.changeReplyLost = true},
         false,
         ChangeOutcome::Set,
         0,
         {S::Exchange, S::Search, S::Settle, S::Probe}},
        {"both replies lost",
         {.changeReplyLost = true, .restartReplyLost = true},
         true,
         ChangeOutcome::SetRestartUnconfirmed,
         1,
         {S::Exchange, S::Search, S::Exchange, S::Settle, S::Probe}},
        {"no reply, found with its old settings",
         {.takesSettings = false, .changeReplyLost = true},
         true,
         ChangeOutcome::NotSet,
         0,
         {S::Exchange, S::Search}},
        {"no reply, and not found",
         {.changeReplyLost = true, .answersSearch = false},
         true,
         ChangeOutcome::Unknown,
         0,
         {S::Exchange, S::Search}},
    };
    for (const auto& c : cases) {
        behaveAs(c.device);
        FlowRecorder host(std::nullopt);
        const SetAddressOutcome outcome = setDeviceAddress({Settings, "site", c.restart, true}, host);
        EXPECT_EQ(outcome.change, c.change) << c.what;
        EXPECT_EQ(restarts, c.restarts) << c.what;
        EXPECT_EQ(host.steps, c.steps) << c.what;
        EXPECT_EQ(host.takenAfter.has_value(), c.steps.back() == S::Probe) << c.what;
    }
}

// On a slow link the change's reply comes late. A restart repeated before its
// own reply could be back would restart the device again: its first repeat
// waits twice the time the change's reply took.
TEST_F(SetDeviceAddress, TheRestartsFirstRepeatWaitsTwiceTheChangesRoundTrip)
{
    // The real reply wait and repeats; the fake's waits take no time.
    test::resetEngineState(Timing{});
    // SetUp() put the fake in after its own reset; this second reset calls for the same order
    // again.
    replaceProtocolDatagrams(&network);
    std::size_t changes = 0;
    network.answer = [&](std::span<const std::uint8_t> sent) {
        // The third NetConfigRequest, 1.5 s after the first, is answered; no restart is.
        if (configRequest(sent) && ++changes == 3)
            return std::vector<test::Datagram>{
                devsim::encodeResultReply(NetConfigReply, Device, ResultFlagAccepted, "")};
        return std::vector<test::Datagram>{};
    };
    FlowRecorder host(std::nullopt);
    EXPECT_EQ(setDeviceAddress({Settings, "site", true, false}, host).change, ChangeOutcome::SetRestartUnconfirmed);

    const auto sent = network.records(test::FakeDatagramSocket::Call::Send);
    const auto times = network.sendTimes();
    std::vector<std::chrono::milliseconds> restarts;
    for (std::size_t i = 0; i < sent.size(); ++i)
        if (messageType(sent[i].bytes) == RebootRequest)
            restarts.push_back(times[i]);
    // Stops here if no repeat went out, as restarts[1] would not exist.
    ASSERT_GE(restarts.size(), 2u);
    // The accepting reply answers the third request, but the round trip counts from the first
    // send, 1500 ms earlier: 2 * 1500 = 3000.
    EXPECT_GE(restarts[1] - restarts[0], std::chrono::milliseconds(3000)) << "twice the 1.5 s the change took";
}

} // namespace
} // namespace quillmere
