#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "discovery/set_address_flow.h"

namespace quillmere {
namespace {

// One scripted reply of the device: its result and, on refusal, its words.
struct Reply {
    ExchangeResult result;
    std::string words;
};

// Records what the flow asks and runs each exchange only inside a wait.
class RecordingHost : public FlowHost {
public:
    explicit RecordingHost(std::optional<std::string> password) : password_(std::move(password)) {}

    std::optional<std::string> devicePassword() override
    {
        ++asked;
        return password_;
    }

    void wait(FlowStep step, const std::function<void()>& work) override
    {
        steps.push_back(step);
        waiting = true;
        work();
        waiting = false;
    }

    int asked = 0;
    bool waiting = false;
    std::vector<FlowStep> steps;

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
        RecordingHost host(c.devicePassword);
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
    RecordingHost host(std::nullopt);
    const PasswordedOutcome outcome = exchangeWithPasswords(
        [](const std::optional<std::string>&, DeviceMessage* message) {
            message->fill('W');
            return ResultRefused;
        },
        host);
    EXPECT_EQ(std::string(outcome.last().deviceMessage.data()), std::string(DeviceMessageSize - 1, 'W'));
}

} // namespace
} // namespace quillmere
