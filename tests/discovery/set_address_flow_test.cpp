#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "discovery/set_address_flow.h"
#include "protocol/channel.h"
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
        if (step != FlowStep::Probe)
            work();
        waiting = false;
    }

    void settingsTaken() override { takenAfter = steps.size(); }

    int asked = 0;
    bool waiting = false;
    std::vector<FlowStep> steps;
    std::optional<std::size_t> takenAfter;  // steps before settingsTaken()

private:
    std::optional<std::string> password_;
};

TEST(ExchangeWithPasswords, TriesTheDefaultThenTheDevicePasswordOnRefusalOnly)
{
    struct Case {
        const char* what;
        std::vector<Reply> replies;
        std::optional<std::string> devicePassword;
        std::vector<std::optional<std::string>> sent;  // none: the default password
        int asked;
        ExchangeResult result;
        std::vector<std::string> words;  // each attempt's
    };
    const Case cases[] = {
        {"the default is taken", {{ResultOk, ""}}, "s3cret", {std::nullopt}, 0, ResultOk, {""}},
        {"no reply is not a refusal", {{ResultNoReply, ""}}, "s3cret", {std::nullopt}, 0, ResultNoReply, {""}},
        {"refused, then taken", {{ResultRefused, "Wrong"}, {ResultOk, ""}}, "s3cret", {std::nullopt, "s3cret"}, 1,
         ResultOk, {"Wrong", ""}},
        {"refused, and no password to be had", {{ResultRefused, "Wrong"}}, std::nullopt, {std::nullopt}, 1,
         ResultRefused, {"Wrong"}},
        {"an empty password is still a password", {{ResultRefused, ""}, {ResultOk, ""}}, "", {std::nullopt, ""}, 1,
         ResultOk, {"", ""}},
        {"refused twice, each attempt with its own words", {{ResultRefused, "Wrong"}, {ResultRefused, ""}}, "guess",
         {std::nullopt, "guess"}, 1, ResultRefused, {"Wrong", ""}},
        {"refused, then no reply", {{ResultRefused, "Wrong"}, {ResultNoReply, ""}}, "guess", {std::nullopt, "guess"},
         1, ResultNoReply, {"Wrong", ""}},
    };
    for (const Case& c : cases) {
        FlowRecorder host(c.devicePassword);
        std::vector<std::optional<std::string>> sent;
        bool outsideWait = false;
        const PasswordedOutcome outcome = exchangeWithPasswords(
            [&](const std::optional<std::string>& password, DeviceMessage* message) {
                outsideWait = outsideWait || !host.waiting;
                const Reply& reply = c.replies.at(sent.size());
                sent.push_back(password);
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
        limits.settleAfterChange = std::chrono::milliseconds(0);
        test::resetEngineState(limits);
        replaceProtocolDatagrams(&network);
    }
    void TearDown() override { test::resetEngineState(timing()); }

    // Each NetConfigRequest's password, as the device read it.
    std::vector<std::string> passwordsSent() const
    {
        std::vector<std::string> passwords;
        for (const auto& sent : network.records(test::FakeDatagramSocket::Call::Send)) {
            const auto parsed = devsim::parseRequest(sent.bytes);
            if (const auto* request = std::get_if<devsim::ParsedRequest>(&parsed);
                request && request->type == NetConfigRequest)
                passwords.push_back(request->password);
        }
        return passwords;
    }

    test::FakeDatagramSocket network;
};

constexpr MacAddress Device = {0x02, 0, 0, 0, 0, 1};

TEST_F(SetDeviceAddress, RefusedThenTakenThenSettledAndProbed)
{
    std::size_t configRequests = 0;
    network.answer = [&](std::span<const std::uint8_t> sent) {
        const auto parsed = devsim::parseRequest(sent);
        const auto* request = std::get_if<devsim::ParsedRequest>(&parsed);
        if (!request || request->type != NetConfigRequest)
            return std::vector<test::Datagram>{};
        const std::uint8_t flag = configRequests++ == 0 ? ResultFlagRefused : ResultFlagAccepted;
        return std::vector<test::Datagram>{devsim::encodeResultReply(NetConfigReply, Device, flag, "Wrong")};
    };
    FlowRecorder host("s3cret");
    const SetAddressRequest request{{0x0A00000Au, 0x00FFFFFFu, 0x0100000Au, Device}, "site", false, true};
    const SetAddressOutcome outcome = setDeviceAddress(request, host);
    EXPECT_EQ(outcome.exchanges.result(), ResultOk);
    EXPECT_EQ(passwordsSent(), (std::vector<std::string>{"site", "s3cret"}));
    EXPECT_EQ(std::string(outcome.exchanges.attempts.front().deviceMessage.data()), "Wrong");
    EXPECT_EQ(host.steps, (std::vector<FlowStep>{FlowStep::Exchange, FlowStep::Exchange, FlowStep::Settle,
                                                 FlowStep::Probe}));
    EXPECT_EQ(host.takenAfter, std::optional<std::size_t>(2)) << "told after the exchanges, before the pause";
    EXPECT_EQ(outcome.answers, std::optional<bool>(false)) << "the probe the host did not run found nothing";
}

TEST_F(SetDeviceAddress, NothingFollowsAChangeNotTakenOrNotToBeProbed)
{
    network.answer = [](std::span<const std::uint8_t> sent) {
        const auto parsed = devsim::parseRequest(sent);
        const auto* request = std::get_if<devsim::ParsedRequest>(&parsed);
        return request && request->type == NetConfigRequest
                   ? std::vector<test::Datagram>{devsim::encodeResultReply(NetConfigReply, Device,
                                                                           ResultFlagAccepted, "")}
                   : std::vector<test::Datagram>{};
    };
    FlowRecorder host(std::nullopt);
    const SetAddressOutcome unprobed =
        setDeviceAddress({{0x0A00000Au, 0x00FFFFFFu, 0, Device}, "site", false, false}, host);
    EXPECT_EQ(unprobed.exchanges.result(), ResultOk);
    EXPECT_FALSE(unprobed.answers);
    EXPECT_EQ(host.steps, std::vector<FlowStep>{FlowStep::Exchange});
    EXPECT_FALSE(host.takenAfter);

    network.answer = {};  // the device no longer answers
    FlowRecorder silent(std::nullopt);
    const SetAddressOutcome unanswered =
        setDeviceAddress({{0x0A00000Au, 0x00FFFFFFu, 0, Device}, "site", false, true}, silent);
    EXPECT_EQ(unanswered.exchanges.result(), ResultNoReply);
    EXPECT_FALSE(unanswered.answers);
    EXPECT_EQ(silent.steps, std::vector<FlowStep>{FlowStep::Exchange});
    EXPECT_FALSE(silent.takenAfter);
}

} // namespace
} // namespace quillmere
