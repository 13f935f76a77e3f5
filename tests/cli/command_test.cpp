// The real quillmere-cli against simulated devices, inside the private network.
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "discovery/discovery_schedule.h"
#include "tests/cli/cli_fixture.h"
#include "tests/cli/terminal_runner.h"

namespace quillmere::test {
namespace {

TEST_F(CliCommandTest, DiscoverListsUnusualDevicesSortedByAddressAsTextAndJson)
{
    SimDevice empty = simDevice(1, "127.0.5.10");
    empty.name = "";
    empty.productCode = 16;
    SimDevice unnamed = simDevice(2, "127.0.5.9");
    // No name at all differs from the empty name above: JSON gives "(none)" for this one and ""
    // for the other.
    unnamed.name = std::nullopt;
    unnamed.productCode = 17;
    SimDevice longName = simDevice(3, "127.0.5.11");
    // Longer than what is reported: both outputs are expected to hold 254 of the 300 characters.
    longName.name = std::string(300, 'n');
    longName.productCode = 200;
    longName.auxCode = 7;
    longName.auxText = "aux";
    SimDevice latin1 = simDevice(4, "0.0.0.0");
    latin1.subnetMask = 0;
    // One Latin-1 byte, E9, which has to come out as the UTF-8 pair C3 A9 in both outputs.
    latin1.name = "Caf\xE9";
    latin1.productText = "Own product";
    SimDevice controls = simDevice(5, "127.0.5.100");
    // An escape sequence that would clear the terminal if printed raw. The table must show the
    // escape byte as the four characters \x1B, while the parsed JSON string gives the original
    // byte back.
    controls.name = "Lobby\x1B[2J";
    controls.gateway = ip("127.0.0.1");
    startDevices({empty, unnamed, longName, latin1, controls});

    const CliRun text = cli({"discover"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(text.err, "");
    std::vector<std::string> rows;
    // Splits the table into rows without their newlines; the last row must end in a newline as
    // well for the loop to reach the end of the text.
    for (std::size_t start = 0; start < text.out.size();) {
        const std::size_t end = text.out.find('\n', start);
        rows.push_back(text.out.substr(start, end - start));
        start = end + 1;
    }
    // One header and five devices, so rows[n] belongs to list[n - 1] in the JSON part.
    ASSERT_EQ(rows.size(), 6u) << text.out;
    EXPECT_TRUE(rows[0].starts_with("IP Address   MAC Address        Name  ")) << rows[0];
    EXPECT_TRUE(rows[1].starts_with("0.0.0.0      02:00:00:00:00:04  Caf\xC3\xA9  ")) << rows[1];
    EXPECT_TRUE(rows[1].ends_with("  Own product"));
    EXPECT_TRUE(rows[2].starts_with("127.0.5.9    02:00:00:00:00:02  (none)  ")) << rows[2];
    EXPECT_TRUE(rows[2].ends_with("  Unknown"));
    EXPECT_TRUE(rows[4].starts_with("127.0.5.11   02:00:00:00:00:03  " + std::string(254, 'n') + "  Unknown"));
    EXPECT_TRUE(contains(rows[5], "  Lobby\\x1B[2J  ")) << rows[5];
    // find returns byte offsets, which equal screen columns only in plain ASCII rows. Row 1, whose
    // é takes two bytes, would not serve for this check.
    const std::size_t productColumn = rows[0].find("Product");
    EXPECT_EQ(rows[3].find("Tarq EN-1"), productColumn) << rows[3];

    const CliRun json = cli(with({"discover", "--json"}));
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const auto list = nlohmann::json::parse(json.out);
    ASSERT_EQ(list.size(), 5u);
    std::vector<std::string> order;
    for (const auto& device : list)
        order.push_back(device["mac"]);
    EXPECT_EQ(order, (std::vector<std::string>{"02:00:00:00:00:04", "02:00:00:00:00:02", "02:00:00:00:00:01",
                                               "02:00:00:00:00:03", "02:00:00:00:00:05"}));
    EXPECT_EQ(list[0]["name"], "Caf\xC3\xA9");
    EXPECT_EQ(list[0]["product"], "Own product");
    EXPECT_EQ(list[0]["productText"], "Own product");
    EXPECT_EQ(list[0]["ip"], "0.0.0.0");
    EXPECT_EQ(list[1]["name"], "(none)");
    // The device was set up with code 17, but without a name it is expected to be reported with
    // code 0, and the table shows Unknown for it.
    EXPECT_EQ(list[1]["productCode"], 0);
    EXPECT_EQ(list[2]["name"], "");
    EXPECT_EQ(list[2]["productCode"], 16);
    EXPECT_EQ(list[2]["subnetMask"], "255.0.0.0");
    EXPECT_EQ(list[3]["name"], std::string(254, 'n'));
    EXPECT_EQ(list[3]["productCode"], 200);
    EXPECT_EQ(list[3]["product"], "Unknown");
    EXPECT_EQ(list[3]["auxCode"], 7);
    EXPECT_EQ(list[3]["auxText"], "aux");
    EXPECT_EQ(list[4]["name"], "Lobby\x1B[2J");
    EXPECT_EQ(list[4]["gateway"], "127.0.0.1");
}

// No devices are started, so simulator_ stays null here. Both forms must exit with 0, and the JSON
// form must still print a list, so that a script can parse the result without a special case.
TEST_F(CliCommandTest, DiscoverWithNoDeviceIsAnEmptyListNotAnError)
{
    const CliRun text = cli(with({"discover"}));
    EXPECT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(text.out, "No devices found.\n");
    const CliRun json = cli(with({"discover", "--json"}));
    EXPECT_EQ(json.exitCode, 0) << json.err;
    EXPECT_EQ(nlohmann::json::parse(json.out), nlohmann::json::array());
}

// The wait a slow link needs is set once, in the window's settings, and
// serves the command line too; the option still overrides it.
TEST_F(CliCommandTest, DiscoverWaitsAsTheQuietWaitSettingSaysUnlessTheOptionIsGiven)
{
    // cli() points XDG_CONFIG_HOME at home_, so this path is where the tool looks for the setting.
    // The first run must not use with(), whose --quiet-wait would override the value under test.
    writeFile("Tarq/quillmere.conf", "[General]\nQuietWait=200\n");
    const CliRun set = cli({"discover", "--verbose"});
    EXPECT_EQ(set.exitCode, 0) << set.err;
    EXPECT_TRUE(contains(set.err, "ended after 200 ms without a new device")) << set.err;
    const CliRun given = cli({"discover", "--verbose", "--quiet-wait", "300"});
    EXPECT_TRUE(contains(given.err, "ended after 300 ms without a new device")) << given.err;
}

// Whether a restart is requested by default depends on the address the device had before: device 1
// has one, device 2 has 0.0.0.0. The request counts add up over the whole test, so a count that
// stays at 1 proves that a later run asked for no restart.
TEST_F(CliCommandTest, SetIpChangesTheDeviceRestartsOneThatHadAnAddressAndProbesIt)
{
    startDevices({simDevice(1, "127.0.5.10"), simDevice(2, "0.0.0.0")});

    const CliRun changed = cli(with({"set-ip", "02:00:00:00:00:01", "127.0.5.20", "255.255.0.0", "127.0.0.1"}));
    ASSERT_EQ(changed.exitCode, 0) << changed.err;
    EXPECT_TRUE(contains(changed.out, "the device restarts")) << changed.out;
    // This run leaves out --no-probe, so success also takes an answer at the new address after the
    // restart.
    EXPECT_TRUE(contains(changed.out, "The device answers at http://127.0.5.20\n")) << changed.out;
    EXPECT_EQ(current(1).ipAddress, ip("127.0.5.20"));
    EXPECT_EQ(current(1).subnetMask, ip("255.255.0.0"));
    EXPECT_EQ(current(1).gateway, ip("127.0.0.1"));
    EXPECT_EQ(simulator_->requestCount(RebootRequest), 1u);

    // No address before: no restart, unless asked for. The gateway left out is none.
    const CliRun first = cli(with({"set-ip", "02:00:00:00:00:02", "127.0.5.21/8", "--no-probe"}));
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(simulator_->requestCount(RebootRequest), 1u);
    EXPECT_EQ(current(2).ipAddress, ip("127.0.5.21"));
    // The mask comes from the prefix length: /8 sets the first eight bits, 255.0.0.0.
    EXPECT_EQ(current(2).subnetMask, ip("255.0.0.0"));
    EXPECT_EQ(current(2).gateway, 0u);
    const CliRun forced =
        cli(with({"set-ip", "02:00:00:00:00:01", "127.0.5.22", "255.0.0.0", "0.0.0.0", "--no-reboot", "--no-probe"}));
    ASSERT_EQ(forced.exitCode, 0) << forced.err;
    // Device 1 had an address, so without --no-reboot this run would have asked for a second
    // restart.
    EXPECT_EQ(simulator_->requestCount(RebootRequest), 1u);
    EXPECT_FALSE(contains(forced.out, "answers"));

    // Probing 0.0.0.0 would reach this host's own web port, not the device.
    const CliRun cleared = cli(with({"set-ip", "02:00:00:00:00:02", "0.0.0.0", "0.0.0.0", "0.0.0.0"}));
    ASSERT_EQ(cleared.exitCode, 0) << cleared.err;
    EXPECT_EQ(current(2).ipAddress, 0u);
    EXPECT_TRUE(contains(cleared.out, "it is not probed")) << cleared.out;
    EXPECT_FALSE(contains(cleared.out, "answers")) << cleared.out;
}

// The same command runs six times with different standard input, against one device that keeps its
// password throughout. NetConfigRequest counts are running totals, so each expected number
// includes the runs before it; a run added or moved shifts the later ones.
TEST_F(CliCommandTest, SetIpAsksForThePasswordOnlyWhenTheDefaultIsRefused)
{
    SimDevice guarded = simDevice(1, "0.0.0.0");
    guarded.password = "s3cret pass";
    guarded.refusalMessage = "Wrong password for Lobby";
    startDevices({guarded, simDevice(2, "0.0.0.0")});
    const std::vector<std::string> setIp =
        with({"set-ip", "02:00:00:00:00:01", "127.0.5.20", "255.0.0.0", "0.0.0.0", "--no-probe", "--password-stdin"});

    const CliRun accepted = cli(setIp, "s3cret pass\n");
    ASSERT_EQ(accepted.exitCode, 0) << accepted.err;
    EXPECT_EQ(current(1).ipAddress, ip("127.0.5.20"));
    // The first request carries the default password and is refused; the second carries the one
    // from standard input.
    ASSERT_EQ(simulator_->requestCount(NetConfigRequest), 2u);
    const auto requests = simulator_->requests();
    const std::string retry(requests.back().begin(), requests.back().end());
    // The password has 11 characters, hence 0x0B. The hexadecimal escape ends before the s, which
    // is no hexadecimal digit; a password starting with a to f would be swallowed by it.
    EXPECT_TRUE(retry.ends_with("\x0Bs3cret pass")); // length byte, then the password

    const CliRun refused = cli(setIp, "wrong\n");
    EXPECT_EQ(refused.exitCode, 4);
    EXPECT_TRUE(contains(refused.err, "refused (error code 4)")) << refused.err;
    EXPECT_TRUE(contains(refused.err, "quillmere-cli: message from device: Wrong password for Lobby\n")) << refused.err;
    // Two more requests, the default and then the wrong password: 2 + 2 = 4. The tool does not ask
    // a second time.
    EXPECT_EQ(simulator_->requestCount(NetConfigRequest), 4u);

    // One character past the limit of 127. The check comes after the default password was refused,
    // so one request has already gone out.
    const CliRun tooLong = cli(setIp, std::string(128, 'p') + "\n");
    EXPECT_EQ(tooLong.exitCode, 2);
    EXPECT_TRUE(contains(tooLong.err, "longer than 127 characters")) << tooLong.err;
    EXPECT_EQ(simulator_->requestCount(NetConfigRequest), 5u); // only the default one went out

    // A line of any length is refused once it passes the limit, without
    // being read to its end (an endless one would never end).
    const std::size_t hugeLine = 64 << 20;
    const CliRun huge = cli(setIp, std::string(hugeLine, 'p') + "\n");
    EXPECT_EQ(huge.exitCode, 2);
    EXPECT_TRUE(contains(huge.err, "longer than 127 characters")) << huge.err;
    // The input is 67,108,864 bytes, so the tool must have closed its end before 8,388,608 were
    // taken. The bound leaves ample room for what the pipe and the tool's own buffer hold.
    EXPECT_LT(huge.inputTaken, hugeLine / 8);
    EXPECT_EQ(simulator_->requestCount(NetConfigRequest), 6u);

    // End of input in place of a password leaves the device's refusal standing, so the status is 4
    // and not the 2 of a password that is too long.
    const CliRun nothing = cli(setIp, "");
    EXPECT_EQ(nothing.exitCode, 4);
    EXPECT_TRUE(contains(nothing.err, "no password was entered")) << nothing.err;

    // The default password comes first, and from the desktop program's settings.
    writeFile("Tarq/quillmere.conf", "[General]\nDefaultPassword=\"s3cret pass\"\n");
    // The settings file stays in home_ for any later run, so this case has to come last: with it
    // in place the default is no longer refused and standard input is not needed.
    const CliRun fromSettings = cli(setIp, "never read\n");
    ASSERT_EQ(fromSettings.exitCode, 0) << fromSettings.err;
    // Six so far, one from the run with empty input, and one here: 8. A refused first try would
    // have made it 9.
    EXPECT_EQ(simulator_->requestCount(NetConfigRequest), 8u); // accepted at the first try
}

// Without --password-stdin the prompt goes to the terminal. The run is checked for what the screen
// shows and for the echo, which must be on again both after a normal end and after an interrupt.
TEST_F(CliCommandTest, SetIpAsksOnTheTerminalWithoutEchoAndGivesTheEchoBack)
{
    SimDevice guarded = simDevice(1, "0.0.0.0");
    guarded.password = "s3cret pass";
    startDevices({guarded});
    const std::vector<std::string> setIp =
        with({"set-ip", "02:00:00:00:00:01", "127.0.5.20", "255.0.0.0", "0.0.0.0", "--no-probe"});
    // Set by hand because these runs do not go through cli(), which would otherwise keep the
    // user's settings out.
    const std::map<std::string, std::string> environment = {{"XDG_CONFIG_HOME", home_.string()}};
    const std::string prompt = "Password for 02:00:00:00:00:01 (the default was refused): ";

    const TerminalRun typed = runCliOnTerminal(setIp, environment, prompt, "s3cret pass\n");
    EXPECT_EQ(typed.exitCode, 0) << typed.screen;
    EXPECT_TRUE(contains(typed.screen, prompt)) << typed.screen;
    // Only the start of the password is looked for, so a partial echo fails the test too.
    EXPECT_FALSE(contains(typed.screen, "s3cret")) << typed.screen;
    EXPECT_TRUE(typed.echoAfterwards);
    EXPECT_EQ(current(1).ipAddress, ip("127.0.5.20"));

    // Interrupted at the prompt: the terminal echoes again, and nothing more is sent.
    const std::size_t sent = simulator_->requestCount(NetConfigRequest);
    // Byte 3 is what Ctrl+C types; the terminal turns it into SIGINT for the tool.
    const TerminalRun interrupted = runCliOnTerminal(setIp, environment, prompt, "\x03");
    // The tool must end by the signal itself, not exit with a status of its own, so that its
    // caller can tell it was interrupted.
    EXPECT_EQ(interrupted.signal, SIGINT) << interrupted.screen;
    EXPECT_TRUE(interrupted.echoAfterwards);
    // The one extra request is the default password, whose refusal brought up the prompt.
    EXPECT_EQ(simulator_->requestCount(NetConfigRequest), sent + 1);
}

// A signal that ends the tool takes its progress line with it: the shell's
// prompt does not start after "Discovering …".
TEST_F(CliCommandTest, ASignalDuringTheSearchErasesTheProgressLine)
{
    const std::map<std::string, std::string> environment = {{"XDG_CONFIG_HOME", home_.string()}};
    // The long quiet wait keeps the search going, so the interrupt arrives while the progress line
    // is on screen.
    const TerminalRun run = runCliOnTerminal({"discover", "--quiet-wait", "20000"}, environment, "Discovering", "\x03");
    EXPECT_EQ(run.signal, SIGINT) << run.screen;
    // The last occurrence counts, because the line may be drawn more than once; an erase before
    // the final drawing would leave text behind.
    const std::size_t shown = run.screen.rfind("Discovering");
    ASSERT_NE(shown, std::string::npos) << run.screen;
    // A carriage return to the start of the line, then the sequence that erases to its end.
    EXPECT_NE(run.screen.find("\r\x1B[K", shown), std::string::npos) << run.screen;
}

// Two ways to get no confirmation must not be confused: a device that took the settings but
// answered too late gives status 11, and a MAC address nobody answers for gives 5.
TEST_F(CliCommandTest, SetIpReportsALateDeviceAsItIsAndAnUnknownDevice)
{
    SimDevice slow = simDevice(1, "127.0.5.10");
    slow.replyDelayMs = 700; // seen by a 1-second discovery, too late for a 200 ms reply wait
    startDevices({slow});

    // It took the settings: the search finds it with them, and its restart is asked for.
    const CliRun late =
        cli({"set-ip", "02:00:00:00:00:01", "127.0.5.20", "255.0.0.0", "0.0.0.0", "--reply-wait", "200", "--no-probe"});
    EXPECT_EQ(late.exitCode, 11) << late.err;
    EXPECT_TRUE(contains(late.err, "took the settings but did not confirm its restart")) << late.err;
    EXPECT_FALSE(contains(late.err, "firmware")) << late.err;
    // The restart is requested even though the reply to the settings came too late.
    EXPECT_EQ(simulator_->requestCount(RebootRequest), 1u);

    // With the 300 ms quiet wait even the slow device, which needs 700 ms, is missed. The search
    // therefore ends with no answer at all, and the message adds where the request went.
    const CliRun unknown = cli(with({"set-ip", "02:00:00:00:00:09", "127.0.5.20", "255.0.0.0", "0.0.0.0"}));
    EXPECT_EQ(unknown.exitCode, 5);
    // Nothing answered a search this short at all: where it went is said too (here, with loopback only, no adapter).
    EXPECT_EQ(unknown.err, "quillmere-cli: no device with the MAC address 02:00:00:00:00:09 answered the discovery: "
                           "no adapter with a cable in was found; the discovery request went to the system's "
                           "default interface\n");
    // Still the one from the first run: settings are not sent to a device that was not found.
    EXPECT_EQ(simulator_->requestCount(NetConfigRequest), 1u);
}

const char* const MixedPlan = "mac,ip,mask,gateway\n"
                              "02:00:00:00:00:01,127.0.5.20,255.0.0.0,0.0.0.0\n"
                              "02:00:00:00:00:09,127.0.5.21,255.0.0.0,0.0.0.0\n"
                              "\n"
                              "02:00:00:00:00:02,127.0.5.22,255.255.255.0,127.0.5.1\n"
                              "02:00:00:00:00:03,127.0.5.20,255.0.0.0,0.0.0.0\n";

TEST_F(CliCommandTest, ApplyDryRunWarnsAndSendsNothing)
{
    startDevices({simDevice(1, "127.0.5.10"), simDevice(2, "0.0.0.0"), simDevice(3, "127.0.5.12")});
    const std::string plan = writeFile("plan.csv", MixedPlan);

    const CliRun dry = cli(with({"apply", plan, "--dry-run"}));
    EXPECT_EQ(dry.exitCode, 5) << dry.err; // the status of the first line that would not succeed
    EXPECT_TRUE(contains(dry.out, "line 2: 02:00:00:00:00:01 (Device 1, now 127.0.5.10) would get 127.0.5.20 mask "
                                  "255.0.0.0 gateway 0.0.0.0, then restart\n"))
        << dry.out;
    EXPECT_TRUE(contains(dry.out, "line 5: 02:00:00:00:00:02 (Device 2, now 0.0.0.0) would get 127.0.5.22 mask "
                                  "255.255.255.0 gateway 127.0.5.1\n"));
    EXPECT_TRUE(contains(dry.out, plan + ":3: 02:00:00:00:00:09 did not answer the discovery\n"));
    EXPECT_TRUE(contains(dry.out, plan
                                      + ":6: address 127.0.5.20 is also given on line 2; "
                                        "this line would be skipped\n"));
    EXPECT_TRUE(contains(dry.out, "Dry run: 4 lines (4 to change, 0 unchanged), 2 problems; nothing was sent.\n"));
    EXPECT_EQ(simulator_->requestCount(NetConfigRequest), 0u);
    // One search serves the whole plan; a search for each line would multiply this count.
    EXPECT_EQ(simulator_->requestCount(DiscoveryRequest), CleanLinkRequests) << "one discovery";

    // This plan has no header, so its first line is already a device, and with no problem the dry
    // run exits with 0.
    const std::string clean = writeFile("clean.csv", "02:00:00:00:00:01,127.0.5.30,255.0.0.0,0.0.0.0\n");
    EXPECT_EQ(cli(with({"apply", clean, "--dry-run"})).exitCode, 0);
    EXPECT_EQ(simulator_->requestCount(NetConfigRequest), 0u);
}

TEST_F(CliCommandTest, ApplyGoesDeviceByDeviceAndSucceedsOnlyWhenEveryLineDoes)
{
    startDevices({simDevice(1, "127.0.5.10"), simDevice(2, "0.0.0.0"), simDevice(3, "127.0.5.12")});
    const std::string plan = writeFile("plan.csv", MixedPlan);

    const CliRun run = cli(with({"apply", plan, "--no-probe"}));
    EXPECT_EQ(run.exitCode, 5) << run.err; // line 3's
    EXPECT_EQ(run.out, "line 2: 02:00:00:00:00:01 -> 127.0.5.20: ok\n"
                       "line 3: 02:00:00:00:00:09 -> 127.0.5.21: not found\n"
                       "line 5: 02:00:00:00:00:02 -> 127.0.5.22: ok\n"
                       "line 6: 02:00:00:00:00:03 -> 127.0.5.20: skipped: address 127.0.5.20 is also given on line 2\n"
                       "Summary: 2 of 4 lines done, 1 not found, 1 skipped.\n");
    EXPECT_TRUE(contains(run.err, "quillmere-cli: warning: " + plan + ":6: address 127.0.5.20")) << run.err;
    EXPECT_EQ(current(1).ipAddress, ip("127.0.5.20"));
    EXPECT_EQ(current(2).ipAddress, ip("127.0.5.22"));
    // Its line was skipped, so the device keeps the address it started with.
    EXPECT_EQ(current(3).ipAddress, ip("127.0.5.12"));
    EXPECT_EQ(simulator_->requestCount(RebootRequest), 1u); // only device 1 had an address
}

TEST_F(CliCommandTest, ApplyFreesAnAddressOnlyWhenTheDeviceThatHadItReallyMoved)
{
    SimDevice guarded = simDevice(1, "127.0.5.10");
    guarded.password = "site";
    SimDevice fresh = simDevice(2, "0.0.0.0");
    fresh.name = "";
    startDevices({guarded, fresh});
    const std::string plan = writeFile("plan.csv", "02:00:00:00:00:01,127.0.5.40,255.0.0.0,0.0.0.0\n"
                                                   "02:00:00:00:00:02,127.0.5.10,255.0.0.0,0.0.0.0\n");

    // Planned in this order, the second line takes a freed address.
    const CliRun dry = cli(with({"apply", plan, "--dry-run"}));
    // The dry run sends no settings, so it cannot foresee the refusal and reports both lines as
    // good.
    EXPECT_EQ(dry.exitCode, 0) << dry.out;
    EXPECT_TRUE(contains(dry.out, "line 2: 02:00:00:00:00:02 (now 0.0.0.0) would get 127.0.5.10")) << dry.out;

    // The first device refuses, keeps its address, and so the second line must not take it.
    const CliRun run = cli(with({"apply", plan, "--password-stdin", "--no-probe"}), "");
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_TRUE(contains(run.out, "line 1: 02:00:00:00:00:01 -> 127.0.5.40: refused (error code 4)")) << run.out;
    EXPECT_TRUE(contains(run.out, "line 2: 02:00:00:00:00:02 -> 127.0.5.10: skipped: address 127.0.5.10 is "
                                  "already used by 02:00:00:00:00:01 (Device 1)\n"))
        << run.out;
    EXPECT_TRUE(contains(run.out, "Summary: 0 of 2 lines done, 1 refused, 1 skipped.\n")) << run.out;
    EXPECT_EQ(current(2).ipAddress, 0u);
    // Just the default password to device 1: there was no password to retry with, and the skipped
    // line sent nothing.
    EXPECT_EQ(simulator_->requestCount(NetConfigRequest), 1u);
}

TEST_F(CliCommandTest, ApplyAsksForThePasswordOnceForTheWholeRun)
{
    SimDevice first = simDevice(1, "0.0.0.0"), second = simDevice(2, "0.0.0.0");
    first.password = second.password = "site";
    startDevices({first, second, simDevice(3, "0.0.0.0")});
    const std::string plan = writeFile("plan.csv", "02:00:00:00:00:01,127.0.5.20,255.0.0.0,0.0.0.0\n"
                                                   "02:00:00:00:00:03,127.0.5.23,255.0.0.0,0.0.0.0\n"
                                                   "02:00:00:00:00:02,127.0.5.21,255.0.0.0,0.0.0.0\n");
    const CliRun run = cli(with({"apply", plan, "--password-stdin", "--no-probe"}), "site\n");
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(contains(run.out, "line 1: 02:00:00:00:00:01 -> 127.0.5.20: ok\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "Summary: 3 of 3 lines done.\n")) << run.out;
    EXPECT_EQ(current(2).ipAddress, ip("127.0.5.21"));
}

// The whole plan is checked before anything goes out. Both bad lines are reported in one run, and
// the valid first line is not applied.
TEST_F(CliCommandTest, ApplyNamesEveryBadLineOfThePlanAndSendsNothing)
{
    startDevices({simDevice(1, "127.0.5.10")});
    const std::string plan = writeFile("bad.csv", "02:00:00:00:00:01,127.0.5.20,255.0.0.0,0.0.0.0\n"
                                                  "02:00:00:00:00:02,300.1.2.3,255.0.0.0,0.0.0.0\n"
                                                  "02:00:00:00:0G:03,127.0.5.22,255.0.0.0,0.0.0.0\n");
    const CliRun run = cli(with({"apply", plan}));
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "quillmere-cli: " + plan + ":2:19: address \"300.1.2.3\": 300 is above 255\n"
                           + "quillmere-cli: " + plan
                           + ":3:14: MAC \"02:00:00:00:0G:03\": expected a hexadecimal digit, found 'G'\n"
                             "quillmere-cli: the plan has errors; nothing was sent\n");
    // Not even a discovery was sent.
    EXPECT_TRUE(simulator_->requests().empty());
}

TEST_F(CliCommandTest, ProbeTellsByItsExitStatusWhetherPort80Answers)
{
    startDevices({simDevice(1, "127.0.5.10")});
    const CliRun answers = cli({"probe", "127.0.5.10"});
    EXPECT_EQ(answers.exitCode, 0) << answers.err;
    EXPECT_EQ(answers.out, "127.0.5.10 answers on port 80.\n");

    simulator_.reset(); // nothing listens any more: every attempt is refused
    // The short limit ends the repeated attempts after 300 ms.
    const CliRun silent = cli({"probe", "127.0.5.10", "--probe-limit", "300"});
    EXPECT_EQ(silent.exitCode, 1);
    EXPECT_EQ(silent.out, "");
    EXPECT_EQ(silent.err, "quillmere-cli: the device at 127.0.5.10:80 is not responding\n");
}

// A MAC address has to be looked up by a discovery first, so those runs use with(); a plain
// address is probed directly and they do not.
TEST_F(CliCommandTest, OpenProbesThenPrintsOrHandsTheUrlToTheBrowser)
{
    startDevices({simDevice(1, "127.0.5.10"), simDevice(2, "0.0.0.0")});

    const CliRun byMac = cli(with({"open", "02:00:00:00:00:01", "--print"}));
    EXPECT_EQ(byMac.exitCode, 0) << byMac.err;
    // Nothing but the URL is on standard output, so a script can use it as it is.
    EXPECT_EQ(byMac.out, "http://127.0.5.10\n");

    // A device that was found but has no address gives 1; a MAC address that nobody answered for
    // gives 5, as in the check below.
    const CliRun noAddress = cli(with({"open", "02:00:00:00:00:02", "--print"}));
    EXPECT_EQ(noAddress.exitCode, 1);
    EXPECT_TRUE(contains(noAddress.err, "has no IP address yet")) << noAddress.err;
    EXPECT_EQ(cli(with({"open", "02:00:00:00:00:07", "--print"})).exitCode, 5);

    // A stand-in browser opener records its arguments: the URL must be one of its own.
    const std::string record = (home_ / "opened").string();
    // The script writes the number of its arguments, then each on its own line. The leading 1
    // shows that the URL arrived as a single argument with nothing added.
    writeFile("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + record + "'\n");
    // writeFile does not make a file executable, and the tool could not start the script without
    // this.
    std::filesystem::permissions(home_ / "bin/xdg-open", std::filesystem::perms::owner_all);
    // The test's directory comes first in PATH, so its xdg-open is found before one the system may
    // have.
    const CliRun opened = cli({"open", "127.0.5.10"}, "", {{"PATH", (home_ / "bin").string() + ":/usr/bin:/bin"}});
    EXPECT_EQ(opened.exitCode, 0) << opened.err;
    std::ifstream recorded(record);
    const std::string arguments((std::istreambuf_iterator<char>(recorded)), std::istreambuf_iterator<char>());
    EXPECT_EQ(arguments, "1\nhttp://127.0.5.10\n");
    EXPECT_EQ(opened.out, "");

    // A PATH that leads to no opener: the tool must fail and give the URL, so the user can still
    // open the page by hand.
    const CliRun failing = cli({"open", "127.0.5.10"}, "", {{"PATH", (home_ / "nowhere").string()}});
    EXPECT_EQ(failing.exitCode, 1);
    EXPECT_TRUE(contains(failing.err, "open http://127.0.5.10 yourself")) << failing.err;

    simulator_.reset();
    const CliRun silent = cli({"open", "127.0.5.10", "--print", "--probe-limit", "300"});
    EXPECT_EQ(silent.exitCode, 1);
    EXPECT_EQ(silent.out, "");
    EXPECT_EQ(silent.err, "quillmere-cli: the device at 127.0.5.10:80 is not responding\n");
}

// Each case must be turned down before any network traffic. A device is running all the while, so
// the empty request list at the end means that nothing was sent, not that nobody was listening.
TEST_F(CliCommandTest, WrongArgumentsGiveOneLineAndExitStatus2WithoutSending)
{
    startDevices({simDevice(1, "127.0.5.10")});
    const std::string mac = "02:00:00:00:00:01";
    struct Case {
        std::vector<std::string> arguments;
        // A fragment the single error line must contain; the rest of the wording is free to
        // change.
        const char* part;
    };
    const Case cases[] = {
        {{}, "a command is required"},
        {{"frobnicate"}, "frobnicate"},
        {{"set-ip", "02:00:00:00:00:0G", "127.0.5.20", "255.0.0.0", "0.0.0.0"}, "column 17: expected a hexadecimal"},
        {{"set-ip", mac, "300.1.2.3", "255.0.0.0", "0.0.0.0"}, "\"300.1.2.3\" column 1: 300 is above 255"},
        {{"set-ip", mac, "127.0.5.20"}, "MASK is required"},
        {{"probe", "127.0.5.10", "--probe-limit", "0"}, "--probe-limit"},
        {{"set-ip", mac, "127.0.5.20", "255.0.0", "0.0.0.0"}, "MASK: \"255.0.0\" column 8"},
        {{"set-ip", mac, "127.0.5.20", "255.0.0.0", "0.0.0.0", "--reboot", "--no-reboot"}, "excludes"},
        {{"set-ip", mac, "127.0.5.20", "255.0.0.0", "0.0.0.0", "--password", "secret"}, "never taken from the"},
        {{"apply", "plan.csv", "--password=secret"}, "standard input with --password-stdin"},
        {{"discover", "--quiet-wait", "soon"}, "--quiet-wait"},
        {{"discover", "--adapter", "127.0.0"}, "after 3 of 4 fields"},
        {{"apply", (home_ / "absent.csv").string()}, "cannot read the plan"},
        {{"apply", home_.string()}, "Is a directory"},
        {{"set-ip", mac, "127.0.5.20/8", "255.0.0.0", "0.0.0.0"}, "gives the mask already"},
        {{"set-ip", mac, "127.0.5.20/33", "0.0.0.0"}, "prefix length 33 is above 32"},
        {{"discover", "--watch", "1"}, "--watch redraws the list on a terminal"},
        {{"apply", "-", "--password-stdin"}, "cannot both come from standard input"},
        {{"probe", "1.2.3.4.5"}, "after the fourth field"},
        {{"probe", "0.0.0.0"}, "\"0.0.0.0\" is no device's address"},
        {{"open", "0.0.0.0"}, "\"0.0.0.0\" is no device's address"},
        {{"open", "zz:00"}, "MAC \"zz:00\" column 1"},
        {{"open", "127.0.5.1x"}, "address \"127.0.5.1x\" column 10"},
    };
    for (const Case& c : cases) {
        // The arguments go in as they stand. Adding Quick would change the cases, above all the
        // empty list, which tests a missing command.
        const CliRun run = cli(c.arguments);
        // Adds the tool's message to any failure below, which tells the cases of the table apart.
        SCOPED_TRACE(run.err);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        // Exactly one newline, so no usage text may follow the message.
        EXPECT_EQ(lineCount(run.err), 1);
        EXPECT_TRUE(run.err.starts_with("quillmere-cli: "));
        EXPECT_TRUE(contains(run.err, c.part));
    }
    EXPECT_TRUE(simulator_->requests().empty());
}

TEST_F(CliCommandTest, HelpAndVersionGoToStandardOutput)
{
    const CliRun help = cli({"set-ip", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* part : {"MAC ADDRESS [MASK] [GATEWAY]", "ADDRESS/BITS", "--password-stdin", "--reboot", "--force",
                             "never on the command line"})
        EXPECT_TRUE(contains(help.out, part)) << part << "\n" << help.out;
    const CliRun version = cli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // Only the first number of the version is fixed, so a minor release does not break the test.
    EXPECT_TRUE(version.out.starts_with("quillmere-cli 1.")) << version.out;
}

// Two messages are expected in this order: first the cause in terms of the option given, then the
// text the desktop program shows. The status is 6, not the 2 of a wrong argument, because the
// address is well formed and fails only when it is used.
TEST_F(CliCommandTest, AFailedNetworkSetUpSaysWhyFirstThenShowsTheDesktopText)
{
    // Not an address of this host: binding the protocol socket to it fails.
    const CliRun run = cli(with({"discover", "--adapter", "10.77.0.1"}));
    EXPECT_EQ(run.exitCode, 6);
    EXPECT_TRUE(run.err.starts_with("quillmere-cli: --adapter 10.77.0.1 is not an address of this host; its "
                                    "addresses are: none but loopback\n"))
        << run.err;
    // The leading newline checks that this message starts a line of its own after the first.
    EXPECT_TRUE(contains(run.err, "\nquillmere-cli: Error: Network Failure. (Binding socket failed! Error: "))
        << run.err;
    EXPECT_EQ(run.out, "");
}

} // namespace
} // namespace quillmere::test
