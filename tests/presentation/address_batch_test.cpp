// The window's batch against simulated devices behind adapter A (10.50.0.2
// on qa0): each device checked for a host at its new address, sent its
// settings, confirmed by its MAC and recorded.
#include "presentation/address_batch.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "discovery/local_adapters.h"
#include "discovery/worker.h"
#include "discovery/worker_host.h"
#include "platform/ipv4.h"
#include "protocol/channel.h"
#include "protocol/mac_address.h"
#include "protocol/timing.h"
#include "tests/support/engine_state.h"
#include "tests/support/isolation.h"
#include "tests/support/range_devices.h"
#include "tools/devsim/simulator.h"

namespace quillmere {
namespace {

using devsim::SimDevice;
using devsim::Simulator;

using test::address;

// The index ends up as the last byte of the MAC, as the expectations below show: index 4 is
// 02:00:00:00:A0:04. The 16-bit mask is the one run() plans with by default, so a device can
// already be at its planned settings.
SimDevice simDevice(std::uint8_t index, const char* ip)
{
    return test::rangeDevice(index, ip, "255.255.0.0");
}

// What the window would do, scripted: its answer to the question, a Cancel
// after some devices, and what it was asked.
class ScriptedBatchHost : public AddressBatchHost {
public:
    // Runs the work inline on the calling thread, so it is finished when this returns and the
    // tests need no event loop.
    void wait(const std::function<void()>& work) override { work(); }
    // What goes wrong with one device belongs in its record, so a message put up during a batch
    // fails the test.
    void showMessage(const ActionMessage& message) override { ADD_FAILURE() << "a batch shows " << message.text; }
    bool askQuestion(const ActionMessage& message) override
    {
        // The scripted answer is meant for this question alone; another one answered with it would
        // make the test prove nothing.
        EXPECT_EQ(message.id, ActionText::SendAnyway);
        questions.push_back(message.text);
        return sendAnywayAnswer;
    }
    std::optional<std::string> devicePassword(const DeviceRecord& device) override
    {
        passwordsAskedFor.push_back(macText(device.mac));
        // No value means there is no password to be had, so a device that refuses the default one
        // stays refused.
        return std::nullopt;
    }
    void tableChanged() override {}

    // Counts devices started, not finished: with stopAfter at 1 it is false before the first
    // device and true from the moment that one starts.
    bool stopRequested() override { return started.size() >= stopAfter; }
    void deviceStarting(const RangeEntry& entry, std::size_t done) override
    {
        // Compared before the push, so done must be the number of devices started earlier: 0 for
        // the first, 2 for the third.
        EXPECT_EQ(done, started.size());
        started.push_back(macText(entry.device.mac));
    }
    void deviceConfirming(const RangeEntry& entry) override { confirming.push_back(macText(entry.device.mac)); }

    bool sendAnywayAnswer = false;
    // More than the largest batch here, six devices, so a test that leaves it alone sees no stop.
    std::size_t stopAfter = 100;
    std::vector<std::string> passwordsAskedFor;
    std::vector<std::string> started;
    std::vector<std::string> confirming;
    std::vector<std::string> questions;
};

// Holds the simulator and the scripted host for one test. run() starts the devices, lists them,
// plans the range and runs the batch. The simulator stays up afterwards, so a test can compare
// what the batch reported with what the devices hold and what they were sent.
class AddressBatchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::requireIsolatedNetwork(); }

    void SetUp() override
    {
        Timing limits = test::quickTiming();
        // Leaves room for a device that is silent for 200 ms after its restart, and is the time a
        // vanished one costs the test. The record's message gives whole seconds, so 1500 ms reads
        // "within 1 s".
        limits.confirmLimit = std::chrono::milliseconds(1500);
        test::resetEngineState(limits);
        setDiscoveryAdapter(address("10.50.0.2"));
        SilentWorkerHost setUpHost;
        // A fatal failure here keeps the test body from running, so no batch is tried without a
        // working socket.
        ASSERT_EQ(setUpProtocolSocket(setUpHost), SetUpResult::Ready);
    }
    void TearDown() override
    {
        // The simulated devices go before the engine state is reset, so none of them outlives the
        // state its test ran with.
        simulator.reset();
        test::resetEngineState();
    }

    // The devices behind adapter A, and the batch giving them addresses from `start` on.
    BatchOutcome run(std::vector<SimDevice> devices, const char* start, const char* mask = "255.255.0.0")
    {
        devsim::SimulatorOptions options;
        options.multicastInterface = "qa1";
        options.rebootSilenceMs = 200;
        // When a test runs two batches, this assignment destroys the former simulator before the
        // new one is started, so the two are not running side by side and the request counts begin
        // at zero again.
        simulator = std::make_unique<Simulator>(std::move(devices), options);
        // EXPECT, because a fatal assertion needs a function that returns void and this one
        // returns the outcome.
        EXPECT_TRUE(simulator->start()) << simulator->error();
        std::vector<DeviceRecord> listed;
        // The records are filled from the devices themselves, so the batch starts from what they
        // really hold. The name must be set, as it is dereferenced; one too long for the field is
        // cut.
        for (const SimDevice& device : simulator->devices()) {
            DeviceRecord& record = listed.emplace_back();
            record.mac = device.mac;
            record.ipAddress = device.ipAddress;
            record.subnetMask = device.subnetMask;
            std::snprintf(record.name, sizeof record.name, "%s", device.name->c_str());
        }
        const RangePlan plan = planRange(listed, {address(start), address(mask), 0}, listed);
        EXPECT_EQ(plan.refusal, "");
        // A simulated device whose password is "other" refuses this one, which is how the tests
        // get a refusal.
        return runAddressBatch(plan, std::string(ShippedDefaultPassword), listed, host);
    }

    // Reads the device's own state, not the batch's record of it. The index is the position in the
    // list given to run(), from 0, so "Device 1" is at 0.
    std::uint32_t addressOf(std::size_t index) const { return simulator->devices()[index].ipAddress; }

    std::unique_ptr<Simulator> simulator;
    ScriptedBatchHost host;
};

// Joins each record's result and message into one string, so a single comparison covers the number
// of records, their order and both texts.
std::vector<std::string> resultsOf(const BatchOutcome& outcome)
{
    std::vector<std::string> results;
    for (const ChangeRecord& record : outcome.records)
        results.push_back(record.result + ": " + record.message);
    return results;
}

// 10.99.0.0/16 is local but on no adapter's subnet, so no host check applies.
TEST_F(AddressBatchTest, EachDeviceIsConfirmedByItsMacAndAFailureGoesOnToTheNext)
{
    SimDevice reverting = simDevice(2, "10.99.0.11");
    reverting.revertsAfterRestart = true;
    SimDevice vanishing = simDevice(3, "10.99.0.12");
    vanishing.goneAfterRestart = true;
    // This refusal and the later one stand on either side of a device that succeeds, which shows
    // that neither a refusal nor the missing password ends the batch.
    SimDevice refusing = simDevice(4, "10.99.0.13");
    refusing.password = "other";
    SimDevice refusingToo = simDevice(6, "0.0.0.0");
    refusingToo.password = "other";
    const BatchOutcome outcome =
        run({simDevice(1, "10.99.0.10"), reverting, vanishing, refusing, simDevice(5, "0.0.0.0"), refusingToo},
            "10.99.0.30");

    EXPECT_EQ(resultsOf(outcome),
              (std::vector<std::string>{
                  "ok: ok, the device answers",
                  "not-confirmed: set, but the device answers the discovery with 10.99.0.11 mask 255.255.0.0 gateway "
                  "0.0.0.0: it did not keep the new settings",
                  "not-confirmed: set, but the device did not answer the discovery again within 1 s",
                  "refused: refused (error code 4); message from device: Invalid password",
                  "ok: ok, the device answers",
                  "refused: refused (error code 4); message from device: Invalid password",
              }));
    EXPECT_EQ(outcome.size, 6u);
    // The first and the fifth device. A device that took its settings but was not confirmed does
    // not count.
    EXPECT_EQ(outcome.succeeded, 2u);
    EXPECT_FALSE(outcome.stopped);
    // Asked once a batch, for the first device that refused; none to be had, for either.
    EXPECT_EQ(host.passwordsAskedFor, std::vector<std::string>{"02:00:00:00:A0:04"});
    EXPECT_TRUE(host.questions.empty());
    // Looked for after the change: all but the refusing ones.
    EXPECT_EQ(host.confirming, (std::vector<std::string>{"02:00:00:00:A0:01", "02:00:00:00:A0:02", "02:00:00:00:A0:03",
                                                         "02:00:00:00:A0:05"}));

    const ChangeRecord& first = outcome.records[0];
    EXPECT_EQ(first.name, "Device 1");
    // Fatal, since both optionals are dereferenced next.
    ASSERT_TRUE(first.before && first.after);
    EXPECT_EQ(first.before->ipAddress, address("10.99.0.10"));
    EXPECT_EQ(first.after->ipAddress, address("10.99.0.30"));
    const std::vector<ChangeStep> allDone = {{"set", "ok"}, {"confirm", "ok"}, {"page", "ok"}};
    ASSERT_EQ(first.steps.size(), allDone.size());
    for (std::size_t i = 0; i < allDone.size(); ++i)
        EXPECT_EQ(first.steps[i].step + "=" + first.steps[i].result, allDone[i].step + "=" + allDone[i].result);
    ASSERT_TRUE(outcome.records[1].after);
    // What the device answered, not what was planned for it, which was 10.99.0.31. The vanished
    // device gave no answer, so its record has no address after the change.
    EXPECT_EQ(outcome.records[1].after->ipAddress, address("10.99.0.11"));
    EXPECT_FALSE(outcome.records[2].after);
    EXPECT_EQ(outcome.records[3].deviceMessage, "Invalid password");
    EXPECT_EQ(addressOf(4), address("10.99.0.34"));
}

TEST_F(AddressBatchTest, AHostAtTheNewAddressIsAskedAboutForThatDeviceAlone)
{
    // This host has 10.50.0.2; 10.50.0.3 and on answer no neighbour lookup.
    for (const bool sendAnyway : {false, true}) {
        // A fresh host for each round; otherwise the first round's question would still be in the
        // list and the second would find two.
        host = ScriptedBatchHost();
        host.sendAnywayAnswer = sendAnyway;
        const BatchOutcome outcome =
            run({simDevice(1, "10.99.0.10"), simDevice(2, "10.99.0.11")}, "10.50.0.2", "255.255.255.0");
        EXPECT_EQ(host.questions,
                  std::vector<std::string>{"02:00:00:00:A0:01 is to get 10.50.0.2.\n\nThe address 10.50.0.2 already "
                                           "answers: a host that is not a listed device uses it.\n\nSend this device "
                                           "its settings anyway? No leaves it out and goes on with the next device."});
        ASSERT_EQ(outcome.records.size(), 2u);
        if (sendAnyway) {
            EXPECT_EQ(outcome.records[0].result, "ok");
            EXPECT_EQ(addressOf(0), address("10.50.0.2"));
        } else {
            EXPECT_EQ(outcome.records[0].result + ": " + outcome.records[0].message,
                      "not-sent: skipped: the address 10.50.0.2 already answers: a host that is not a listed "
                      "device uses it");
            EXPECT_TRUE(outcome.records[0].steps.empty());
            EXPECT_EQ(addressOf(0), address("10.99.0.10"));
        }
        EXPECT_EQ(outcome.records[1].steps.front().step, "set") << "the next device is sent its settings";
        EXPECT_EQ(addressOf(1), address("10.50.0.3"));
        // A device left out is sent nothing at all, so the one request in that round is the second
        // device's.
        EXPECT_EQ(simulator->requestCount(NetConfigRequest), sendAnyway ? 2u : 1u);
    }
}

// The first device matches in address, mask and gateway, so it gets no request, yet it counts as
// succeeded: two successes from one request. The second goes on to 10.99.0.31.
TEST_F(AddressBatchTest, ADeviceAtItsNewSettingsAlreadyIsLeftAlone)
{
    // As after a batch that was cut short: the range given again.
    const BatchOutcome outcome = run({simDevice(1, "10.99.0.30"), simDevice(2, "0.0.0.0")}, "10.99.0.30");
    EXPECT_EQ(resultsOf(outcome), (std::vector<std::string>{
                                      "unchanged: unchanged, at 10.99.0.30 mask 255.255.0.0 gateway 0.0.0.0 already",
                                      "ok: ok, the device answers",
                                  }));
    EXPECT_TRUE(outcome.records[0].steps.empty());
    EXPECT_EQ(outcome.succeeded, 2u);
    EXPECT_EQ(simulator->requestCount(NetConfigRequest), 1u);
    EXPECT_EQ(simulator->requestCount(RebootRequest), 0u);
}

// The stop is asked for while the first device is under way. That device is still finished and
// recorded; size stays at the three planned, so it can be told how many were left.
TEST_F(AddressBatchTest, AStopBetweenDevicesSendsNothingMore)
{
    host.stopAfter = 1;
    const BatchOutcome outcome =
        run({simDevice(1, "0.0.0.0"), simDevice(2, "0.0.0.0"), simDevice(3, "0.0.0.0")}, "10.99.0.30");
    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(outcome.records.size(), 1u);
    EXPECT_EQ(outcome.size, 3u);
    EXPECT_EQ(simulator->requestCount(NetConfigRequest), 1u);
    EXPECT_EQ(addressOf(1), 0u);
}

} // namespace
} // namespace quillmere
