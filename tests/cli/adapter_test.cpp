// --adapter on a host with two adapters, each with a simulated device behind it.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "protocol/message.h"
#include "tests/cli/cli_runner.h"
#include "tests/support/isolation.h"
#include "tools/devsim/simulator.h"

namespace quillmere::test {
namespace {

using devsim::SimDevice;
using devsim::Simulator;

// One simulated device. mac and macText are the same address in two forms and must be changed
// together.
struct Placement {
    const char* link; // where the device hears the discovery group
    MacAddress mac;
    const char* macText;
};
constexpr Placement Placements[] = {
    {"qa1", {0x02, 0, 0, 0, 0xA0, 0x01}, "02:00:00:00:A0:01"},
    {"qb1", {0x02, 0, 0, 0, 0xB0, 0x01}, "02:00:00:00:B0:01"},
    {"lo", {0x02, 0, 0, 0, 0x10, 0x01}, "02:00:00:00:10:01"},
};

// Runs one search and returns the addresses found, in the order printed. Callers compare the whole
// list, so an extra device fails a test just as a missing one does.
std::vector<std::string> discoveredMacs(const std::vector<std::string>& extra)
{
    // 300 ms is well below the default quiet wait of 1000 ms, which keeps the repeated searches
    // short.
    std::vector<std::string> arguments = {"discover", "--json", "--quiet-wait", "300"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    const CliRun run = runCli(arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> macs;
    for (const auto& device : nlohmann::json::parse(run.out))
        macs.push_back(device["mac"]);
    return macs;
}

// All three devices run throughout, so each search shows both that the chosen adapter's device
// answers and that the others were not reached.
TEST(CliAdapter, TheAdapterOptionChoosesWhichDevicesAreReached)
{
    requireIsolatedNetwork();
    std::vector<std::unique_ptr<Simulator>> simulators;
    for (const Placement& p : Placements) {
        SimDevice device;
        device.mac = p.mac;
        devsim::SimulatorOptions options;
        options.http = false;
        options.multicastInterface = p.link;
        // Added in the order of Placements, so simulators[i] plays the device of Placements[i];
        // the checks at the end rely on it.
        simulators.push_back(std::make_unique<Simulator>(std::vector<SimDevice>{device}, options));
        ASSERT_TRUE(simulators.back()->start()) << simulators.back()->error();
    }

    EXPECT_EQ(discoveredMacs({"--adapter", "10.50.0.2"}), std::vector<std::string>{Placements[0].macText});
    EXPECT_EQ(discoveredMacs({"--adapter", "10.60.0.2"}), std::vector<std::string>{Placements[1].macText});
    // By interface name, as `ip link` shows it.
    EXPECT_EQ(discoveredMacs({"--adapter", "qa0"}), std::vector<std::string>{Placements[0].macText});
    EXPECT_EQ(discoveredMacs({"--adapter", "qb0"}), std::vector<std::string>{Placements[1].macText});
    // The expected message lists every adapter with its address, so this passes only on a host
    // with exactly these two; lo is not among them.
    const CliRun unknown = runCli({"discover", "--adapter", "qz9"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_EQ(unknown.err, "quillmere-cli: --adapter: \"qz9\" is neither an IPv4 address nor an interface of this "
                           "host that is up and has one; the adapters are: 10.50.0.2 (qa0), 10.60.0.2 (qb0) "
                           "(see quillmere-cli discover --help)\n");
    // Two adapters and no --adapter: the routes send the group through lo, which is no adapter, so the
    // request leaves through the first one, as the desktop program's does without a choice.
    EXPECT_EQ(discoveredMacs({}), std::vector<std::string>{Placements[0].macText});

    // A change must keep to the chosen adapter as a search does. Only the device behind qb0 may
    // take the new address, and the request counts of the other two must stay at zero.
    const CliRun changed = runCli({"set-ip", Placements[1].macText, "10.99.0.5", "255.255.0.0", "0.0.0.0", "--adapter",
                                   "qb0", "--quiet-wait", "300", "--no-probe"});
    EXPECT_EQ(changed.exitCode, 0) << changed.err;
    // inet_addr returns network byte order, which is how the simulated device holds its address.
    EXPECT_EQ(simulators[1]->devices()[0].ipAddress, inet_addr("10.99.0.5"));
    EXPECT_EQ(simulators[0]->requestCount(NetConfigRequest), 0u);
    EXPECT_EQ(simulators[2]->requestCount(NetConfigRequest), 0u);
}

// One device serves all the steps, so its request count adds up over them: 0 after the refusal, 1
// after the free address and 2 after the forced one.
TEST(CliAdapter, AnAddressAHostAlreadyAnswersAtIsRefusedUnlessForced)
{
    requireIsolatedNetwork();
    SimDevice device;
    device.mac = Placements[0].mac;
    devsim::SimulatorOptions options;
    options.http = false;
    options.multicastInterface = Placements[0].link;
    Simulator simulator({device}, options);
    ASSERT_TRUE(simulator.start()) << simulator.error();
    // Keep --no-probe last: the dry run below takes this list without its final element.
    const std::vector<std::string> common = {"--adapter", "qa0", "--quiet-wait", "300", "--no-probe"};
    // Runs set-ip for the device with a new address; only the address and the extra options differ
    // between the steps.
    const auto setIp = [&](const char* address, std::vector<std::string> extra = {}) {
        std::vector<std::string> arguments = {"set-ip", Placements[0].macText, address, "255.255.255.0", "0.0.0.0"};
        arguments.insert(arguments.end(), common.begin(), common.end());
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return runCli(arguments);
    };

    // This host itself has 10.50.0.2 on the adapter's subnet: it refuses the connection, so it is there.
    const CliRun taken = setIp("10.50.0.2");
    EXPECT_EQ(taken.exitCode, 2) << taken.err;
    EXPECT_EQ(taken.err, "quillmere-cli: the address 10.50.0.2 already answers: a host that is not a listed device "
                         "uses it (--force sends it anyway); nothing was sent\n");
    // The refusal must come before sending, not merely be reported after it.
    EXPECT_EQ(simulator.requestCount(NetConfigRequest), 0u);

    // The plan's dry run warns of it, as of the other soft rules.
    const auto plan = std::filesystem::temp_directory_path() / "quillmere-host-check.csv";
    // The unnamed stream closes at the end of this statement, so the plan is complete on disk
    // before the program reads it.
    std::ofstream(plan) << Placements[0].macText << ",10.50.0.2,255.255.255.0,0.0.0.0\n";
    std::vector<std::string> dry = {"apply", plan.string(), "--dry-run"};
    dry.insert(dry.end(), common.begin(), common.end() - 1);
    const CliRun warned = runCli(dry);
    std::filesystem::remove(plan);
    // The dry run exits with 2 although it only warns, and the warning, with the plan's line
    // number, is looked for in the standard output.
    EXPECT_EQ(warned.exitCode, 2) << warned.out;
    EXPECT_TRUE(warned.out.find("warning: " + plan.string() + ":1: the address 10.50.0.2 already answers")
                != std::string::npos)
        << warned.out;

    // Nobody answers the neighbour lookup for 10.50.0.77: free.
    const CliRun free = setIp("10.50.0.77");
    EXPECT_EQ(free.exitCode, 0) << free.err;
    EXPECT_EQ(simulator.devices()[0].ipAddress, inet_addr("10.50.0.77"));

    // The same address that was refused above now goes through, so --force alone makes the
    // difference.
    EXPECT_EQ(setIp("10.50.0.2", {"--force"}).exitCode, 0);
    // The free and the forced change make two; a request sent by the refused run or the dry run
    // would raise the count.
    EXPECT_EQ(simulator.requestCount(NetConfigRequest), 2u);
}

} // namespace
} // namespace quillmere::test
