// The real quillmere-cli commissioning a site: plans whose changes are
// confirmed by finding each device again, recorded line by line, and safe to
// run again.
#include <chrono>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "tests/cli/cli_fixture.h"
#include "tests/support/record_lines.h"
#include "tools/devsim/device_config.h"

namespace quillmere::test {
namespace {

using CliCommissioningTest = CliCommandTest;

// Builds the settings object expected under before, planned and after. Key order matters:
// ordered_json stores an object as a sequence, so the same values in another order would not
// compare equal.
nlohmann::ordered_json settings(const char* address, const char* mask = "255.0.0.0", const char* gateway = "0.0.0.0")
{
    return {{"ip", address}, {"subnetMask", mask}, {"gateway", gateway}};
}

// Runs one plan three times on the same devices: dry, for real, and again. The request counts add
// up over the whole test, so each check also covers the earlier runs.
TEST_F(CliCommissioningTest, ApplyConfirmsEachChangeRecordsItAndLeavesDoneLinesAloneWhenRunAgain)
{
    startDevices({simDevice(1, "127.0.5.10"), simDevice(2, "0.0.0.0"), simDevice(3, "127.0.5.12")});
    const std::string plan = writeFile("plan.csv", "02:00:00:00:00:01,127.0.5.20,255.0.0.0,0.0.0.0\n"
                                                   "02:00:00:00:00:02,127.0.5.21,255.0.0.0,0.0.0.0\n"
                                                   "02:00:00:00:00:03,127.0.5.12,255.0.0.0,0.0.0.0\n");
    const std::string record = (home_ / "site.jsonl").string();

    const CliRun dry = cli(with({"apply", plan, "--dry-run"}));
    EXPECT_EQ(dry.exitCode, 0) << dry.err;
    EXPECT_TRUE(contains(dry.out, "line 3: 02:00:00:00:00:03 (Device 3, now 127.0.5.12) is at 127.0.5.12 mask "
                                  "255.0.0.0 gateway 0.0.0.0 already: unchanged\n"))
        << dry.out;
    EXPECT_TRUE(contains(dry.out, "Dry run: 3 lines (2 to change, 1 unchanged), 0 problems; nothing was sent.\n"));

    const CliRun run = cli(with({"apply", plan, "--record", record}));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "line 1: 02:00:00:00:00:01 -> 127.0.5.20: ok\n"
                       "line 2: 02:00:00:00:00:02 -> 127.0.5.21: ok\n"
                       "line 3: 02:00:00:00:00:03 -> 127.0.5.12: unchanged, at 127.0.5.12 mask 255.0.0.0 gateway "
                       "0.0.0.0 already\n"
                       "Summary: 3 of 3 lines done (1 unchanged).\n");
    EXPECT_EQ(simulator_->requestCount(NetConfigRequest), 2u);
    EXPECT_EQ(simulator_->requestCount(RebootRequest), 1u); // only device 1 had an address

    const auto lines = recordLines(record);
    ASSERT_EQ(lines.size(), 3u);
    // The order is part of the check: ordered_json keeps the keys as they were written, where
    // plain json would sort them.
    const std::vector<std::string> keys = {"time",  "line",  "mac",    "name",    "before",       "planned",
                                           "after", "steps", "result", "message", "deviceMessage"};
    std::vector<std::string> seen;
    for (const auto& item : lines[0].items())
        seen.push_back(item.key());
    EXPECT_EQ(seen, keys);
    EXPECT_EQ(lines[0]["mac"], "02:00:00:00:00:01");
    EXPECT_EQ(lines[0]["name"], "Device 1");
    EXPECT_EQ(lines[0]["before"], settings("127.0.5.10"));
    EXPECT_EQ(lines[0]["planned"], settings("127.0.5.20"));
    EXPECT_EQ(lines[0]["after"], settings("127.0.5.20"));
    // Only set and confirm appear, because the plan line has no fifth field; the next test adds
    // one and gets a page step as well.
    EXPECT_EQ(lines[0]["steps"], nlohmann::ordered_json::parse(R"([{"step":"set","result":"ok"},
                                                             {"step":"confirm","result":"ok"}])"));
    EXPECT_EQ(lines[0]["result"], "ok");
    // The time differs per run, so only its length is compared: 20 characters.
    EXPECT_EQ(lines[0]["time"].get<std::string>().size(), std::string("2026-12-25T07:12:03Z").size());
    EXPECT_EQ(lines[2]["result"], "unchanged");
    EXPECT_EQ(lines[2]["steps"], nlohmann::ordered_json::array());
    // An unchanged line has nothing to confirm, yet the key is there with null: lines is const, so
    // the lookup cannot add it.
    EXPECT_EQ(lines[2]["after"], nullptr);

    // Run again: nothing left to do, nothing sent, the record grows by a line each.
    const CliRun again = cli(with({"apply", plan, "--record", record, "--json"}));
    EXPECT_EQ(again.exitCode, 0) << again.err;
    // With exceptions off, broken output parses to a discarded value of size 1, so the size check
    // below stops the test and prints the text.
    const auto outcomes = nlohmann::json::parse(again.out, nullptr, false);
    ASSERT_EQ(outcomes.size(), 3u) << again.out;
    for (const auto& outcome : outcomes)
        EXPECT_EQ(outcome["result"], "unchanged");
    EXPECT_EQ(simulator_->requestCount(NetConfigRequest), 2u);
    EXPECT_EQ(recordLines(record).size(), 6u);
}

TEST_F(CliCommissioningTest, ADeviceThatDropsItsSettingsOrNeverComesBackFailsItsLine)
{
    SimDevice reverting = simDevice(1, "127.0.5.10");
    reverting.revertsAfterRestart = true;
    // Accepts the change and then stays silent, so its line can end only when the confirm limit
    // runs out.
    SimDevice vanishing = simDevice(2, "127.0.5.11");
    vanishing.goneAfterRestart = true;
    startDevices({reverting, vanishing, simDevice(3, "0.0.0.0")});
    const std::string plan = writeFile("plan.csv", "02:00:00:00:00:01,127.0.5.20,255.0.0.0,0.0.0.0\n"
                                                   "02:00:00:00:00:02,127.0.5.21,255.0.0.0,0.0.0.0\n"
                                                   "02:00:00:00:00:03,127.0.5.22,255.0.0.0,0.0.0.0,yes\n");
    const std::string record = (home_ / "site.jsonl").string();

    const auto started = std::chrono::steady_clock::now();
    // The limit is in milliseconds and the message gives it in seconds, so 1500 reads as 1 s
    // below.
    const CliRun run = cli(with({"apply", plan, "--record", record, "--confirm-limit", "1500"}));
    EXPECT_EQ(run.exitCode, 8) << run.err;
    EXPECT_EQ(run.out, "line 1: 02:00:00:00:00:01 -> 127.0.5.20: set, but the device answers the discovery with "
                       "127.0.5.10 mask 255.0.0.0 gateway 0.0.0.0: it did not keep the new settings\n"
                       "line 2: 02:00:00:00:00:02 -> 127.0.5.21: set, but the device did not answer the discovery "
                       "again within 1 s\n"
                       "line 3: 02:00:00:00:00:03 -> 127.0.5.22: ok, the device answers\n"
                       "Summary: 1 of 3 lines done, 2 not confirmed.\n");
    // The reverting device is known as soon as it is back from its restart.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));

    const auto lines = recordLines(record);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["result"], "not-confirmed");
    // What the discovery found, not what was sent: the old address for the reverting device, and
    // null for the one that was not found again.
    EXPECT_EQ(lines[0]["after"], settings("127.0.5.10"));
    EXPECT_EQ(lines[1]["after"], nullptr);
    EXPECT_EQ(lines[1]["steps"][1], nlohmann::ordered_json::parse(R"({"step":"confirm","result":"not-confirmed"})"));
    EXPECT_EQ(lines[2]["steps"][2], nlohmann::ordered_json::parse(R"({"step":"page","result":"ok"})"));

    // The directory in this path does not exist, so the record cannot be opened and the command
    // ends with status 2.
    const CliRun unwritable = cli(with({"apply", plan, "--record", (home_ / "no" / "such.jsonl").string()}));
    EXPECT_EQ(unwritable.exitCode, 2);
    EXPECT_TRUE(contains(unwritable.err, "cannot open the record")) << unwritable.err;
}

TEST_F(CliCommissioningTest, ASiteOf200DevicesIsCommissionedThenLeftAloneOnTheSecondRun)
{
    std::string error;
    auto devices = devsim::generatedDevices(200, ip("127.0.6.1"), error);
    ASSERT_TRUE(devices) << error;
    // Fresh from the box: no address, so no restart either.
    for (SimDevice& device : *devices)
        device.ipAddress = 0;
    std::ostringstream plan;
    for (int i = 1; i <= 200; ++i)
        plan << macText(devsim::generatedMac(i)) << ",127.0." << 6 + i / 250 << "." << i % 250 + 1
             << ",255.0.0.0,0.0.0.0\n";
    startDevices(std::move(*devices));
    const std::string path = writeFile("site.csv", plan.str());
    const std::vector<std::string> fast = {"--quiet-wait", "50"};

    const CliRun first = cli(with({"apply", path, "--json"}, fast));
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(simulator_->requestCount(NetConfigRequest), 200u);
    // Only a nonzero address is asked for here. The second run settles the exact ones, as a line
    // counts as unchanged when the device already has its planned settings.
    for (const SimDevice& device : simulator_->devices())
        EXPECT_NE(device.ipAddress, 0u) << macText(device.mac);

    const CliRun second = cli(with({"apply", path}, fast));
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_TRUE(contains(second.out, "Summary: 200 of 200 lines done (200 unchanged).\n")) << second.out;
    EXPECT_EQ(simulator_->requestCount(NetConfigRequest), 200u);
}

TEST_F(CliCommissioningTest, WatchAppliesALineWhenItsDeviceAppearsAndNeverTouchesOneOutsideThePlan)
{
    SimDevice later = simDevice(2, "0.0.0.0");
    later.appearsAfterMs = 1500;
    startDevices({simDevice(1, "0.0.0.0"), later, simDevice(3, "0.0.0.0")});
    const std::string plan = writeFile("plan.csv", "02:00:00:00:00:01,127.0.5.20,255.0.0.0,0.0.0.0\n"
                                                   "02:00:00:00:00:02,127.0.5.21,255.0.0.0,0.0.0.0\n"
                                                   "02:00:00:00:00:09,127.0.5.29,255.0.0.0,0.0.0.0\n");
    const std::string record = (home_ / "site.jsonl").string();

    // Ctrl+C once the late device is done: the watch ends with its summary.
    const CliRun run =
        cli(with({"watch", "--apply", plan, "--every", "1", "--record", record}), "", {}, "applied line 2");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(contains(run.out, "appeared 02:00:00:00:00:03 0.0.0.0 mask 255.0.0.0 gateway 0.0.0.0 (Device 3)\n"))
        << run.out;
    EXPECT_TRUE(contains(run.out, "applied line 1: 02:00:00:00:00:01 -> 127.0.5.20: ok\n"));
    EXPECT_TRUE(contains(run.out, "appeared 02:00:00:00:00:02 0.0.0.0"));
    EXPECT_TRUE(contains(run.out, "applied line 2: 02:00:00:00:00:02 -> 127.0.5.21: ok\n"));
    // Three devices appeared, two of them in the plan; the line left waiting is the one for
    // 02:00:00:00:00:09, which no device has.
    EXPECT_TRUE(contains(run.out, "Summary: 3 appeared, 2 applied; 1 plan line still waits for its device.\n"));
    EXPECT_LT(run.out.find("applied line 1"), run.out.find("appeared 02:00:00:00:00:02"));
    EXPECT_EQ(simulator_->requestCount(NetConfigRequest), 2u);
    EXPECT_EQ(current(3).ipAddress, 0u);
    // Only applied lines are recorded: none for device 3 and none for the waiting line.
    EXPECT_EQ(recordLines(record).size(), 2u);

    // The events for other programs; the plan's lines are done, so nothing more is sent.
    const CliRun events = cli(with({"watch", "--apply", plan, "--json"}), "", {}, "\"event\":\"appeared\"");
    EXPECT_EQ(events.exitCode, 0) << events.err;
    std::vector<std::string> kinds;
    std::istringstream lines(events.out);
    for (std::string line; std::getline(lines, line);) {
        // Each line of output must be a JSON document of its own, so a program can read the events
        // as they come.
        const auto event = nlohmann::ordered_json::parse(line, nullptr, false);
        ASSERT_FALSE(event.is_discarded()) << line;
        kinds.push_back(event["event"]);
        EXPECT_EQ(event.begin().key(), "event");
    }
    // Stops here when there are no events, as front and back need a vector that is not empty.
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(kinds.front(), "appeared");
    EXPECT_EQ(kinds.back(), "summary");
    EXPECT_EQ(simulator_->requestCount(NetConfigRequest), 2u);
}

} // namespace
} // namespace quillmere::test
