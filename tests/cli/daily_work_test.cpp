// The real quillmere-cli for daily work: address rules, exit statuses,
// reboot, JSON outcomes, plans from standard input, progress on a terminal.
#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include "discovery/discovery_schedule.h"
#include "tests/cli/cli_fixture.h"
#include "tests/cli/terminal_runner.h"

namespace quillmere::test {
namespace {

constexpr char Mac1[] = "02:00:00:00:00:01";
// A prompt that never appears: the terminal runs that only watch.
constexpr char NoPrompt[] = "\x01no prompt";

class CliDailyWorkTest : public CliCommandTest {};

TEST_F(CliDailyWorkTest, SetIpRefusesUnsafeSettingsAndForceLetsOnlyTheSoftRulesThrough)
{
    startDevices({simDevice(1, "127.0.5.10"), simDevice(2, "127.0.5.11")});
    struct Case {
        std::vector<std::string> settings;
        bool force;
        int exitCode;
        const char* errPart; // empty: no message
        bool discovers;      // the list is needed for the check
    };
    const Case cases[] = {
        {{"127.0.5.20", "255.0.255.0", "0.0.0.0"}, false, 2, "the subnet mask 255.0.255.0 has gaps", false},
        {{"127.0.5.20", "255.0.255.0", "0.0.0.0"}, true, 2, "has gaps", false},
        {{"127.255.255.255/8", "0.0.0.0"}, true, 2, "is the broadcast address of the subnet 127.0.0.0", false},
        {{"127.0.0.0/8", "0.0.0.0"}, false, 2, "network address", false},
        {{"224.0.5.128", "255.255.255.0", "0.0.0.0"}, false, 2, "multicast", false},
        {{"127.0.5.20/8", "127.0.5.20"}, false, 2, "is the device's own address", false},
        {{"127.0.5.20/24", "127.0.9.1"},
         false,
         2,
         "outside the subnet 127.0.5.0 mask 255.255.255.0 of the "
         "address 127.0.5.20 (--force sends it anyway); nothing was sent",
         false},
        {{"127.0.5.11/8", "0.0.0.0"}, false, 2, "already used by the device 02:00:00:00:00:02 (--force", true},
    };
    // Counts the discoveries expected so far, since the simulator's count also runs on from case
    // to case. The first seven cases must leave it at 0: the rules on the numbers alone are
    // checked before the network is used. Only the last case needs the device list and adds
    // CleanLinkRequests.
    std::size_t discoveries = 0;
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"set-ip", Mac1};
        arguments.insert(arguments.end(), c.settings.begin(), c.settings.end());
        arguments.push_back("--no-probe");
        if (c.force)
            arguments.push_back("--force");
        const CliRun run = cli(with(arguments));
        SCOPED_TRACE(c.settings[0] + " " + c.settings[1]);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(lineCount(run.err), 1) << run.err;
        EXPECT_TRUE(contains(run.err, "quillmere-cli: ")) << run.err;
        EXPECT_TRUE(contains(run.err, c.errPart)) << run.err;
        discoveries += c.discovers ? 1 : 0;
        EXPECT_EQ(simulator_->requestCount(DiscoveryRequest), discoveries * CleanLinkRequests);
    }
    EXPECT_EQ(simulator_->requestCount(NetConfigRequest), 0u);

    // The soft rules give way to --force; CIDR gives the mask, and a label's MAC needs no separators.
    const CliRun outside =
        cli(with({"set-ip", "020000000001", "127.0.5.20/24", "127.0.9.1", "--no-probe", "--no-reboot", "--force"}));
    ASSERT_EQ(outside.exitCode, 0) << outside.err;
    EXPECT_EQ(current(1).subnetMask, ip("255.255.255.0"));
    EXPECT_EQ(current(1).gateway, ip("127.0.9.1"));
    const CliRun taken =
        cli(with({"set-ip", "0200.0000.0001", "127.0.5.11", "255.0.0.0", "0.0.0.0", "--no-probe", "--force"}));
    ASSERT_EQ(taken.exitCode, 0) << taken.err;
    EXPECT_EQ(current(1).ipAddress, ip("127.0.5.11"));
}

TEST_F(CliDailyWorkTest, BadReplyNetworkFailureAndASilentWebPageHaveTheirOwnExitStatus)
{
    // Its replies carry a result flag that the client does not accept, which has to end as a bad
    // reply and not as a refusal.
    SimDevice garbled = simDevice(2, "0.0.0.0");
    garbled.resultFlag = 0x80;
    devsim::SimulatorOptions noWeb;
    // Without the web server the settings can be set but the probe finds nobody, which is what
    // status 7 needs.
    noWeb.http = false;
    startDevices({simDevice(1, "0.0.0.0"), garbled}, noWeb);
    const std::vector<std::string> probeQuickly = {"--quiet-wait", "300", "--probe-limit", "300"};

    // Setting and probing are judged apart: the device has the new address and standard output
    // says so, while standard error and status 7 report the missing web page.
    const CliRun silent = cli(with({"set-ip", Mac1, "127.0.5.20/8", "0.0.0.0"}, probeQuickly));
    EXPECT_EQ(silent.exitCode, 7) << silent.err;
    EXPECT_EQ(current(1).ipAddress, ip("127.0.5.20"));
    EXPECT_TRUE(contains(silent.out, "set.")) << silent.out;
    EXPECT_EQ(silent.err, "quillmere-cli: the settings were set, but the device at 127.0.5.20:80 is not responding\n");
    EXPECT_EQ(cli(with({"set-ip", Mac1, "127.0.5.21/8", "0.0.0.0", "--no-probe", "--no-reboot"})).exitCode, 0);

    const std::string plan = writeFile("plan.csv", std::string(Mac1) + ",127.0.5.22,255.0.0.0,0.0.0.0\n");
    const CliRun applied = cli(with({"apply", plan, "--probe"}, probeQuickly));
    EXPECT_EQ(applied.exitCode, 7) << applied.out;
    EXPECT_TRUE(contains(applied.out, "ok, but the device at 127.0.5.22:80 is not responding")) << applied.out;
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the restart's silence
    EXPECT_EQ(cli(with({"apply", plan, "--no-probe"})).exitCode, 0);

    const CliRun bad = cli(with({"set-ip", "02:00:00:00:00:02", "127.0.5.23/8", "0.0.0.0", "--no-probe"}));
    EXPECT_EQ(bad.exitCode, 3) << bad.err;
    EXPECT_TRUE(contains(bad.err, "bad reply (error code 3)")) << bad.err;

    // Not an address of this host: the protocol socket cannot be set up.
    const CliRun unbound = cli(with({"set-ip", Mac1, "127.0.5.24/8", "0.0.0.0", "--adapter", "10.77.0.1"}));
    EXPECT_EQ(unbound.exitCode, 6) << unbound.err;
    // Both commands give a socket that cannot be set up the same status, 6, apart from 5 for a
    // device that is not found.
    const CliRun unboundReboot = cli(with({"reboot", Mac1, "--adapter", "10.77.0.1"}));
    EXPECT_EQ(unboundReboot.exitCode, 6) << unboundReboot.err;
}

TEST_F(CliDailyWorkTest, RebootRestartsADeviceAndAsksForThePasswordLikeSetIp)
{
    SimDevice guarded = simDevice(2, "127.0.5.11");
    guarded.password = "site";
    guarded.refusalMessage = "Wrong password";
    startDevices({simDevice(1, "127.0.5.10"), guarded});

    const CliRun plain = cli(with({"reboot", Mac1}));
    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(plain.out, "02:00:00:00:00:01 restarts.\n");
    EXPECT_EQ(simulator_->requestCount(RebootRequest), 1u);
    EXPECT_EQ(simulator_->requestCount(NetConfigRequest), 0u);

    const std::vector<std::string> rebootGuarded = with({"reboot", "02-00-00-00-00-02", "--password-stdin"});
    EXPECT_EQ(cli(rebootGuarded, "site\n").exitCode, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the restart's silence
    EXPECT_EQ(simulator_->requestCount(RebootRequest), 3u);      // the default first, then "site"
    const auto requests = simulator_->requests();
    const std::string retry(requests.back().begin(), requests.back().end());
    // The password travels as a length byte and its text, here 4 and the four letters. The hex
    // escape ends before the s; a password starting with a digit or a letter from a to f would be
    // drawn into the escape and need a split literal.
    EXPECT_TRUE(retry.ends_with("\x04site"));

    const CliRun refused = cli(rebootGuarded, "wrong\n");
    EXPECT_EQ(refused.exitCode, 4);
    EXPECT_TRUE(contains(refused.err, "failed to restart 02:00:00:00:00:02: refused (error code 4)")) << refused.err;
    EXPECT_TRUE(contains(refused.err, "quillmere-cli: message from device: Wrong password\n")) << refused.err;

    const CliRun unknown = cli(with({"reboot", "02:00:00:00:00:09"}));
    EXPECT_EQ(unknown.exitCode, 5);
    EXPECT_EQ(unknown.err, "quillmere-cli: no device with the MAC address 02:00:00:00:00:09 answered the discovery\n");
}

TEST_F(CliDailyWorkTest, JsonGivesOneObjectPerDeviceWithStableKeys)
{
    SimDevice guarded = simDevice(2, "127.0.5.11");
    guarded.password = "site";
    // The quotes and the line break have to be escaped in the output; the check on deviceMessage
    // below reads them back unchanged.
    guarded.refusalMessage = "Wrong \"password\"\n";
    startDevices({simDevice(1, "127.0.5.10"), guarded});
    // Accepts the output only as one JSON document with nothing after it. The check does not end
    // the test, so the parse runs without exceptions and gives a discarded value for bad text.
    const auto object = [](const CliRun& run) {
        EXPECT_TRUE(nlohmann::json::accept(run.out)) << run.out;
        return nlohmann::ordered_json::parse(run.out, nullptr, false);
    };
    const std::vector<std::string> keys = {"mac", "address", "result", "exitStatus", "message", "deviceMessage"};
    // Compares the names in order, after leaving out the given number of leading ones: the objects
    // of apply start with line, so they pass 1. There must be at least that many keys.
    const auto expectKeys = [&](const nlohmann::ordered_json& json, std::size_t first = 0) {
        std::vector<std::string> found;
        for (const auto& item : json.items())
            found.push_back(item.key());
        EXPECT_EQ(std::vector<std::string>(found.begin() + static_cast<std::ptrdiff_t>(first), found.end()), keys);
    };

    const CliRun set = cli(with({"set-ip", Mac1, "127.0.5.20/8", "0.0.0.0", "--json"}));
    EXPECT_EQ(set.exitCode, 0) << set.err;
    EXPECT_EQ(set.err, "");
    const auto setJson = object(set);
    expectKeys(setJson);
    EXPECT_EQ(setJson["mac"], Mac1);
    EXPECT_EQ(setJson["address"], "127.0.5.20");
    EXPECT_EQ(setJson["result"], "ok");
    EXPECT_EQ(setJson["exitStatus"], 0);
    EXPECT_TRUE(contains(setJson["message"], "answers at http://127.0.5.20")) << setJson["message"];

    const auto unsafe = object(cli(with({"set-ip", Mac1, "127.0.5.255/24", "0.0.0.0", "--json"})));
    EXPECT_EQ(unsafe["result"], "not-sent");
    EXPECT_EQ(unsafe["exitStatus"], 2);

    const CliRun refused = cli(with({"reboot", "02:00:00:00:00:02", "--json", "--password-stdin"}), "nope\n");
    EXPECT_EQ(refused.exitCode, 4);
    const auto refusedJson = object(refused);
    expectKeys(refusedJson);
    EXPECT_EQ(refusedJson["result"], "refused");
    EXPECT_EQ(refusedJson["address"], "127.0.5.11");
    EXPECT_EQ(refusedJson["deviceMessage"], "Wrong \"password\"\n");

    // Only an address is given to probe. The MAC key stays, with an empty text, so the keys are
    // the same as for set-ip and reboot.
    const auto probed = object(cli({"probe", "127.0.5.10", "--json"}));
    expectKeys(probed);
    EXPECT_EQ(probed["mac"], "");
    EXPECT_EQ(probed["result"], "ok");

    const std::string plan = writeFile("plan.csv", "02:00:00:00:00:01,127.0.5.30,255.0.0.0,0.0.0.0\n"
                                                   "02:00:00:00:00:09,127.0.5.31,255.0.0.0,0.0.0.0\n");
    const CliRun applied = cli(with({"apply", plan, "--json", "--no-probe"}));
    EXPECT_EQ(applied.exitCode, 5);
    const auto lines = object(applied);
    ASSERT_EQ(lines.size(), 2u) << applied.out;
    EXPECT_EQ(lines[0].begin().key(), "line");
    expectKeys(lines[0], 1);
    EXPECT_EQ(lines[0]["line"], 1);
    EXPECT_EQ(lines[0]["result"], "ok");
    EXPECT_EQ(lines[1]["result"], "not-found");
    EXPECT_EQ(lines[1]["exitStatus"], 5);
    const auto dry = object(cli(with({"apply", plan, "--json", "--dry-run"})));
    ASSERT_EQ(dry.size(), 2u);
    EXPECT_EQ(dry[1]["result"], "not-found");

    // Takes the devices away so that nothing answers the probe. This has to stay the last part, as
    // the checks above need them.
    simulator_.reset();
    const CliRun unreachable = cli({"probe", "127.0.5.10", "--json", "--probe-limit", "300"});
    EXPECT_EQ(unreachable.exitCode, 1);
    EXPECT_EQ(object(unreachable)["result"], "no-reply");
    EXPECT_EQ(unreachable.err, "");
}

TEST_F(CliDailyWorkTest, ApplyReadsSpreadsheetCsvFromStandardInputAndRefusesUnsafeOrHugePlans)
{
    startDevices({simDevice(1, "0.0.0.0"), simDevice(2, "0.0.0.0")});
    // Semicolons, quotes, CRLF, no header: as a spreadsheet of some locales saves it.
    const std::string spreadsheet = "\"02:00:00:00:00:01\";\"127.0.5.20\";255.0.0.0;\"0.0.0.0\"\r\n"
                                    "\"02-00-00-00-00-02\" ; 127.0.5.21;\"255.0.0.0\";0.0.0.0\r\n";
    const CliRun run = cli(with({"apply", "-", "--no-probe"}), spreadsheet);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(contains(run.out, "Summary: 2 of 2 lines done.")) << run.out;
    EXPECT_EQ(current(2).ipAddress, ip("127.0.5.21"));

    // Counts requests of every kind, so the refusals below may not even start a discovery.
    const std::size_t sent = simulator_->requests().size();
    struct Case {
        std::string plan;
        const char* errPart;
    };
    // Messages name the place as -, line and column. The open quote is at 19, after a 17 character
    // MAC address and a comma; the long line is reported at 1025, the first character past 1024.
    // The last plan is a single comment line one byte over 4 MiB, and its size is reported, not
    // the length of the line.
    const Case cases[] = {
        {"02:00:00:00:00:01,127.0.5.255,255.255.255.0,0.0.0.0\n", "-:1: the address 127.0.5.255 is the broadcast"},
        {"02:00:00:00:00:01,\"127.0.5.30,255.0.0.0,0.0.0.0\n", "-:1:19: the quote opened here is never closed"},
        {"02:00:00:00:00:01,127.0.5.30,255.0.0.0,0.0.0.0," + std::string(2000, ' ') + "\n",
         "-:1:1025: the line is longer than 1024 characters"},
        {std::string(4 * 1024 * 1024 + 1, '#'), "cannot read the plan standard input: it is larger than 4 MiB"},
    };
    for (const Case& c : cases) {
        const CliRun refused = cli(with({"apply", "-"}), c.plan);
        SCOPED_TRACE(refused.err);
        EXPECT_EQ(refused.exitCode, 2);
        EXPECT_TRUE(contains(refused.err, c.errPart));
    }
    EXPECT_EQ(cli(with({"apply", "-", "--password-stdin"}), spreadsheet).exitCode, 2);
    EXPECT_EQ(simulator_->requests().size(), sent);
}

TEST_F(CliDailyWorkTest, ProgressShowsOnATerminalOnlyAndQuietTurnsItOff)
{
    devsim::SimulatorOptions noWeb;
    noWeb.http = false;
    startDevices({simDevice(1, "0.0.0.0")}, noWeb);
    // Points the command at the test's own configuration home, so that the settings of whoever
    // runs the tests stay out of it.
    const std::map<std::string, std::string> environment = {{"XDG_CONFIG_HOME", home_.string()}};

    const TerminalRun probing =
        runCliOnTerminal({"probe", "127.0.5.99", "--probe-limit", "2500"}, environment, NoPrompt, "");
    EXPECT_EQ(probing.exitCode, 1) << probing.screen;
    EXPECT_TRUE(contains(probing.screen, "Waiting for 127.0.5.99:80 \u2026 3 s")) << probing.screen;
    EXPECT_TRUE(contains(probing.screen, "quillmere-cli: the device at 127.0.5.99:80 is not responding"));
    const TerminalRun quiet =
        runCliOnTerminal({"probe", "127.0.5.99", "--probe-limit", "1500", "--quiet"}, environment, NoPrompt, "");
    EXPECT_FALSE(contains(quiet.screen, "Waiting")) << quiet.screen;

    const TerminalRun discovering = runCliOnTerminal(with({"discover"}), environment, NoPrompt, "");
    EXPECT_EQ(discovering.exitCode, 0);
    EXPECT_TRUE(contains(discovering.screen, "Discovering \u2026 1 device")) << discovering.screen;

    const std::string plan = writeFile("plan.csv", std::string(Mac1) + ",127.0.5.20,255.0.0.0,0.0.0.0\n");
    // The device has no web server, so apply stays in the probe long enough to show both its place
    // in the plan and the wait.
    const TerminalRun applying =
        runCliOnTerminal(with({"apply", plan, "--probe", "--probe-limit", "1500"}), environment, NoPrompt, "");
    EXPECT_EQ(applying.exitCode, 7) << applying.screen;
    EXPECT_TRUE(contains(applying.screen, "line 1 of 1: 02:00:00:00:00:01")) << applying.screen;
    EXPECT_TRUE(contains(applying.screen, "line 1 of 1: 02:00:00:00:00:01: Waiting for 127.0.5.20:80 \u2026"));

    // In a pipe nothing but the results and the errors.
    const CliRun piped = cli(with({"apply", plan, "--probe", "--probe-limit", "300"}));
    EXPECT_EQ(piped.err, "");
    EXPECT_FALSE(contains(piped.out, "Waiting")) << piped.out;
}

TEST_F(CliDailyWorkTest, DiscoverWatchRedrawsInPlaceAndMarksNewDevices)
{
    const std::map<std::string, std::string> environment = {{"XDG_CONFIG_HOME", home_.string()}};
    // Filled in by the watcher thread, so it may be read only after the join.
    TerminalRun watched;
    std::thread watcher([&] {
        watched = runCliOnTerminal({"discover", "--watch", "1", "--quiet-wait", "200"}, environment, NoPrompt, "", 4);
    });
    // Leaves time for a first round without devices; started at once, the device could be there
    // from the beginning and not be marked as new.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    startDevices({simDevice(1, "127.0.5.10")});
    watcher.join();
    EXPECT_EQ(watched.exitCode, -1); // it runs until interrupted
    // The escape sequences move the cursor to the top left and clear the screen, which is how a
    // round replaces the one before.
    EXPECT_TRUE(contains(watched.screen, "\x1B[H\x1B[2JEvery 1 s, ")) << watched.screen;
    EXPECT_TRUE(contains(watched.screen, "0 devices, 0 new since")) << watched.screen;
    EXPECT_TRUE(contains(watched.screen, "1 device, 1 new since")) << watched.screen;
    EXPECT_TRUE(contains(watched.screen, "* 127.0.5.10  02:00:00:00:00:01")) << watched.screen;
}

TEST_F(CliDailyWorkTest, EveryCommandTellsItsVersion)
{
    // No MAC address or plan is given: --version has to work without the arguments a command
    // otherwise needs. Only the major version is compared, so later 1.x versions pass.
    for (const char* command : {"discover", "set-ip", "reboot", "apply", "probe", "open"}) {
        const CliRun run = cli({command, "--version"});
        SCOPED_TRACE(command);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(run.out.starts_with("quillmere-cli 1.")) << run.out;
    }
}

} // namespace
} // namespace quillmere::test
