/*
 * Plays each case of a shared table against one simulated device, either setting its address or
 * configuring it, and checks all that the user and the device would notice. A scripted host gives
 * the case's answers and records messages, prompts, table changes and opened pages; the simulator
 * counts the requests it received. The protocol socket is set up once for the suite, while the
 * simulator, the host and the device table start afresh with each case.
 */
#include <deque>

#include <gtest/gtest.h>

#include "discovery/device_table.h"
#include "discovery/worker.h"
#include "platform/ipv4.h"
#include "presentation/device_actions.h"
#include "protocol/channel.h"
#include "protocol/timing.h"
#include "tests/support/device_action_cases.h"
#include "tests/support/engine_state.h"
#include "tests/support/isolation.h"
#include "tests/support/silent_worker_host.h"
#include "tools/devsim/simulator.h"

namespace quillmere::test {
// A failing case is named by its sentence.
void PrintTo(const ActionCase& c, std::ostream* out)
{
    *out << c.name;
}
} // namespace quillmere::test

namespace quillmere {
namespace {

using test::ActionCase;
using test::DeviceAction;

// The text must be a well-formed address, since the result is dereferenced unchecked.
std::uint32_t address(const char* dotted)
{
    return *platform::networkOrderFromDottedQuad(dotted);
}

constexpr MacAddress CaseMac = {0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
// Belongs to a device that is listed but not simulated, for the cases where the entered address is
// already another device's.
constexpr MacAddress OtherMac = {0x02, 0x00, 0x00, 0x00, 0x00, 0x02};

// A window as a case plays it: the user's answers from the case, every
// message and question recorded. Configure's Set IP Address runs the same
// sequence its dialog would.
class RecordingActionHost : public ConfigureHost {
public:
    // The passwords are copied because each prompt uses one up. The case itself is held by
    // reference and must outlive the host.
    explicit RecordingActionHost(const ActionCase& c) : case_(c), passwords_(c.passwords.begin(), c.passwords.end()) {}

    void wait(const std::function<void()>& work) override { work(); }
    void showMessage(const ActionMessage& message) override { said.push_back(message); }
    bool askQuestion(const ActionMessage& message) override
    {
        // Questions go into the same list as messages, so the order between the two is checked as
        // well.
        said.push_back(message);
        return case_.sendAnyway;
    }
    std::optional<std::string> devicePassword(const DeviceRecord& device) override
    {
        EXPECT_EQ(device.mac, CaseMac) << "the prompt names the device it asks for";
        ++prompts;
        // One prompt more than the case has answers for fails the test, and no value is returned
        // so that the action can end.
        if (passwords_.empty()) {
            ADD_FAILURE() << "a password prompt the case does not expect";
            return std::nullopt;
        }
        // Copied before the pop, which destroys the element front() refers to.
        auto next = passwords_.front();
        passwords_.pop_front();
        return next;
    }
    void tableChanged() override { ++tableChanges; }
    bool openUrl(const std::string& url) override
    {
        // Recorded before the answer, so an attempt that fails is in the list too.
        opened.push_back(url);
        return case_.browserOpens;
    }
    std::optional<std::uint32_t> setAddressFirst(const DeviceRecord& device) override
    {
        // Passes this same host on, so the messages and prompts of the nested sequence land in the
        // same records as those of configuring. No value is returned when the device did not take
        // the address.
        const SetIpOutcome outcome = setIpAddress(request(device), *this);
        EXPECT_TRUE(outcome.sent);
        return outcome.taken ? std::optional(address(case_.entered)) : std::nullopt;
    }

    SetIpRequest request(const DeviceRecord& device) const
    {
        SetIpRequest request;
        request.device = device;
        request.entered = {address(case_.entered), address("255.0.0.0"), address(case_.gateway), device.mac};
        // A reference into the vector: it has to be filled before the next push_back, which may
        // move the elements.
        DeviceRecord& other = request.listed.emplace_back();
        other.mac = OtherMac;
        other.ipAddress = address(test::ActionOtherAddress);
        request.listed.push_back(device);
        request.defaultPassword = case_.defaultPassword;
        return request;
    }

    std::vector<ActionMessage> said;
    std::vector<std::string> opened;
    int prompts = 0;
    int tableChanges = 0;

private:
    const ActionCase& case_;
    std::deque<std::optional<std::string>> passwords_;
};

class DeviceActionsTest : public ::testing::TestWithParam<ActionCase> {
protected:
    static void SetUpTestSuite()
    {
        test::requireIsolatedNetwork();
        test::resetEngineState(test::quickTiming());
        // Static, so it lives on for the whole suite rather than ending with this function.
        static test::SilentWorkerHost host;
        ASSERT_EQ(setUpProtocolSocket(host), SetUpResult::Ready);
    }
    // A case that changes the device leaves its record in the table; cleared, the next case cannot
    // find it there.
    void TearDown() override { deviceTable().clearAndRediscover(); }
};

TEST_P(DeviceActionsTest, RunsAsTheCaseSays)
{
    const ActionCase& c = GetParam();
    SCOPED_TRACE(c.name);
    devsim::SimDevice simulated;
    simulated.mac = CaseMac;
    simulated.ipAddress = c.hasAddress ? address(test::ActionDeviceAddress) : 0;
    simulated.subnetMask = address("255.0.0.0");
    simulated.password = c.devicePassword;
    simulated.silent = c.silent;
    // Carries a terminal's clear-screen sequence, so a text passed on unescaped would be noticed
    // in the messages below.
    simulated.refusalMessage = "Wrong\x1b[2J password";
    devsim::SimulatorOptions options;
    options.http = c.webPage;
    options.rebootSilenceMs = 0;
    devsim::Simulator simulator({simulated}, options);
    ASSERT_TRUE(simulator.start()) << simulator.error();

    // Filled by hand instead of by a discovery; the fields not set here are zero.
    DeviceRecord device{};
    device.mac = simulated.mac;
    device.ipAddress = simulated.ipAddress;
    device.subnetMask = simulated.subnetMask;
    RecordingActionHost host(c);
    if (c.action == DeviceAction::SetIp) {
        const SetIpOutcome outcome = setIpAddress(host.request(device), host);
        EXPECT_EQ(outcome.sent, c.sent);
        // What the user is to mend is compared only when nothing was sent.
        if (!c.sent) {
            EXPECT_EQ(outcome.mend, c.mend);
        }
        EXPECT_EQ(outcome.taken, std::string(c.addressAfter) != test::ActionDeviceAddress);
    } else {
        configureDevice(device, host);
    }

    std::vector<ActionText> said;
    for (const ActionMessage& message : host.said) {
        said.push_back(message.id);
        EXPECT_EQ(message.text.find('\x1b'), std::string::npos) << "device texts arrive escaped: " << message.text;
        if (message.id == ActionText::SetIpRefused) {
            EXPECT_NE(message.text.find("Error code: 4\nMessage from device: Wrong"), std::string::npos);
        }
        if (message.id == ActionText::DefaultPasswordTooLong) {
            EXPECT_NE(message.text.find("longer than 127 characters"), std::string::npos) << message.text;
        }
    }
    EXPECT_EQ(said, c.said);
    EXPECT_EQ(host.prompts, c.passwordPrompts);
    // How often an unanswered request is repeated depends on timing, so the case's number is a
    // minimum there; with an answering device it must match exactly.
    if (c.silent)
        EXPECT_GE(simulator.requestCount(NetConfigRequest), c.netConfigRequests) << "repeated while unanswered";
    else
        EXPECT_EQ(simulator.requestCount(NetConfigRequest), c.netConfigRequests);
    EXPECT_EQ(simulator.requestCount(RebootRequest), c.restartRequests);
    EXPECT_EQ(platform::dottedQuadFromNetworkOrder(simulator.devices()[0].ipAddress), c.addressAfter);
    EXPECT_EQ(host.tableChanges, c.rediscovered ? 1 : 0);
    if (c.rediscovered) {
        // The table must already hold the address the device has now, and the record must exist
        // before it is read.
        const auto kept = deviceTable().recordFor(CaseMac);
        ASSERT_TRUE(kept) << "the changed device is kept while it restarts";
        EXPECT_EQ(kept->ipAddress, simulator.devices()[0].ipAddress);
    }
    const std::string page = "http://" + platform::dottedQuadFromNetworkOrder(simulator.devices()[0].ipAddress);
    // A browser that fails to open was still given the page, so the address is expected in that
    // case too. It is the device's address at the end, after any change.
    EXPECT_EQ(host.opened, c.pageOpened || !c.browserOpens ? std::vector{page} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, DeviceActionsTest, ::testing::ValuesIn(test::actionCases()),
                         [](const ::testing::TestParamInfo<ActionCase>& param) {
                             // Test names may hold only letters, digits and underscores, so the
                             // index is used in place of the case's sentence.
                             return "case" + std::to_string(param.index);
                         });

} // namespace
} // namespace quillmere
