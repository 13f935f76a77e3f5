/*
 * Starts simulated devices, runs the real tool against them and lets a test read back the state
 * the tool left in them. A test fills SimDevice values, hands them to startDevices, runs the tool
 * through cli, then compares its output and current(index). The directory made in SetUp is the
 * tool's configuration root, so a file written there can act as its settings. simulator_ is null
 * until startDevices has run, so current and the request counts need that call first.
 */
#pragma once

// What the tests of the real quillmere-cli share: simulated devices in the
// private network, and runs that keep the user's own settings out.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "protocol/message.h"
#include "tests/cli/cli_runner.h"
#include "tests/support/isolation.h"
#include "tools/devsim/simulator.h"

namespace quillmere::test {

using devsim::SimDevice;
using devsim::Simulator;

inline std::uint32_t ip(const char* text)
{
    return inet_addr(text);
}

// The index becomes the last MAC byte: index 3 is 02:00:00:00:00:03. current() finds devices by
// that byte, so indexes must differ within a test.
inline SimDevice simDevice(std::uint8_t index, const char* address)
{
    SimDevice device;
    device.mac = {0x02, 0, 0, 0, 0, index};
    device.ipAddress = ip(address);
    device.subnetMask = ip("255.0.0.0");
    device.name = "Device " + std::to_string(index);
    return device;
}

// Counts newline characters, so a last line without one is not counted.
inline int lineCount(const std::string& text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

inline bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Quick discovery for most tests; the default one second is used once.
inline const std::vector<std::string> Quick = {"--quiet-wait", "300"};

inline std::vector<std::string> with(std::vector<std::string> arguments, const std::vector<std::string>& more = Quick)
{
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

class CliCommandTest : public testing::Test {
protected:
    static void SetUpTestSuite() { requireIsolatedNetwork(); }

    void SetUp() override
    {
        // The process id and the test name keep tests that run at the same time out of each
        // other's directory.
        home_ = std::filesystem::temp_directory_path()
                / ("quillmere-cli-" + std::to_string(::getpid()) + "-"
                   + testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(home_);
    }
    void TearDown() override
    {
        simulator_.reset();
        std::filesystem::remove_all(home_);
    }

    void startDevices(std::vector<SimDevice> devices, devsim::SimulatorOptions options = {})
    {
        // Replaces whatever the caller put in this option.
        options.rebootSilenceMs = 200;
        simulator_ = std::make_unique<Simulator>(std::move(devices), options);
        ASSERT_TRUE(simulator_->start()) << simulator_->error();
    }

    // Keeps the user's own settings out of every run.
    CliRun cli(const std::vector<std::string>& arguments, const std::string& input = "",
               std::map<std::string, std::string> environment = {}, const std::string& interruptOn = "")
    {
        // emplace leaves an existing entry alone, so a test that passes its own value wins.
        environment.emplace("XDG_CONFIG_HOME", home_.string());
        environment.emplace("HOME", home_.string());
        return runCli(arguments, input, environment, 60, interruptOn);
    }

    std::string writeFile(const std::string& name, const std::string& content)
    {
        const auto path = home_ / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

    SimDevice current(std::uint8_t index) const
    {
        for (const SimDevice& device : simulator_->devices())
            if (device.mac[5] == index)
                return device;
        // The failure is recorded but the test goes on, with a default device.
        ADD_FAILURE() << "no simulated device " << int(index);
        return {};
    }

    std::filesystem::path home_;
    std::unique_ptr<Simulator> simulator_;
};

} // namespace quillmere::test
