// The real quillmere-cli on hosts that look like the field.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/cli/cli_runner.h"
#include "tests/field/field_hosts.h"
#include "tests/support/isolation.h"

namespace quillmere::test {
namespace {

TEST(CliOnFieldHost, DiscoverFindsTheDeviceOrSaysWhyNot)
{
    requireIsolatedNetwork();
    const FieldHost& field = thisFieldHost();
    const std::string listed = fieldDevice() + "  ";

    const CliRun verbose = runCli({"discover", "--verbose", "--quiet-wait", "300"});
    EXPECT_EQ(verbose.exitCode, field.failureText ? 6 : 0) << verbose.err;
    EXPECT_EQ(contains(verbose.out, listed), field.deviceFound) << verbose.out;
    if (field.hintText) {
        EXPECT_TRUE(contains(verbose.err, field.hintText)) << verbose.err;
    }
    if (field.deviceFound) {
        // Only what it did: which adapter, what went out, what came back, how long.
        EXPECT_TRUE(contains(verbose.err, "to 224.0.5.128 port 2362 through ")) << verbose.err;
        EXPECT_TRUE(contains(verbose.err, "through " + fieldAddress())) << verbose.err;
        EXPECT_TRUE(contains(verbose.err, "; 1 reply stored of ")) << verbose.err;
    }

    // A script that does not ask gets no hint; a failed send it always hears of.
    const CliRun quiet = runCli({"discover", "--json", "--quiet-wait", "300"});
    EXPECT_EQ(quiet.exitCode, verbose.exitCode) << quiet.err;
    EXPECT_EQ(contains(quiet.err, FirewallHintText), false) << quiet.err;
    EXPECT_EQ(contains(quiet.err, Unreachable), field.failureText != nullptr) << quiet.err;
}

// The commands that look one device up by its MAC say what discover says of
// a search that nothing answered: where the request went (no cable in).
TEST(CliOnFieldHost, ACommandForOneDeviceSaysWhyNothingAnswered)
{
    requireIsolatedNetwork();
    const FieldHost& field = thisFieldHost();
    const std::string absent = "02:00:00:00:00:09";
    const std::string notFound = "no device with the MAC address " + absent + " answered the discovery";
    const std::string route = field.adapters > 0 ? "the discovery request left through " + fieldAddress() + " (c0)"
                                                 : std::string("no adapter ") + NoCableIn;
    const std::vector<std::vector<std::string>> commands = {
        {"set-ip", absent, "10.50.0.9/24"}, {"reboot", absent}, {"open", absent, "--print"}};
    for (std::vector<std::string> command : commands) {
        SCOPED_TRACE(command[0]);
        command.insert(command.end(), {"--quiet-wait", "300"});
        const CliRun run = runCli(command);
        if (field.failureText) {
            EXPECT_EQ(run.exitCode, 6) << run.err;
            EXPECT_TRUE(contains(run.err, field.failureText)) << run.err;
            continue;
        }
        EXPECT_EQ(run.exitCode, 5) << run.err;
        if (field.deviceFound) {
            // A search that found another device says nothing of the route;
            // the commands share the text, and each such search waits long.
            EXPECT_TRUE(contains(run.err, notFound + "\n")) << run.err;
            break;
        }
        EXPECT_TRUE(contains(run.err, notFound + ": " + route + "\n")) << run.err;
        // The rest of the hint is for a terminal, as discover gives it.
        EXPECT_FALSE(contains(run.err, FirewallHintText)) << run.err;
    }
}

// The narrow firewall form: with the ReplyPort setting, a rule that lets in
// only port 2362 to that port is enough, and the hint gives that rule.
TEST(CliOnFieldHost, AFixedReplyPortNeedsOnlyTheNarrowRule)
{
    requireIsolatedNetwork();
    if (std::string(thisFieldHost().name) != "firewall")
        GTEST_SKIP() << "the firewall host's test";
    char made[] = "/tmp/quillmere-narrow-XXXXXX";
    ASSERT_NE(mkdtemp(made), nullptr);
    const std::filesystem::path home = made;
    std::filesystem::create_directories(home / "Tarq");
    std::ofstream(home / "Tarq" / "quillmere.conf") << "[General]\nReplyPort=23620\n";
    const std::map<std::string, std::string> environment = {{"XDG_CONFIG_HOME", home.string()}};
    const std::vector<std::string> discover = {"discover", "--verbose", "--quiet-wait", "300"};

    const CliRun blocked = runCli(discover, "", environment);
    EXPECT_FALSE(contains(blocked.out, fieldDevice() + "  ")) << blocked.out;
    EXPECT_TRUE(contains(blocked.err, "udp sport 2362 udp dport 23620 accept")) << blocked.err;

    ASSERT_EQ(std::system("nft add rule inet fw in udp sport 2362 udp dport 23620 accept"), 0);
    const CliRun narrow = runCli(discover, "", environment);
    EXPECT_TRUE(contains(narrow.out, fieldDevice() + "  ")) << narrow.out << narrow.err;
    // Without the setting the replies go to a port the rule does not open.
    const CliRun unset = runCli(discover);
    EXPECT_FALSE(contains(unset.out, fieldDevice() + "  ")) << unset.out;
    std::filesystem::remove_all(home);
}

} // namespace
} // namespace quillmere::test
