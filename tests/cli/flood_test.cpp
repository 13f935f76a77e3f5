// A device that never stops answering cannot keep a command running: the
// discovery ends at --max-wait, and each command then has only its own waits.
#include <chrono>

#include "tests/cli/cli_fixture.h"

namespace quillmere::test {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

TEST_F(CliCommandTest, AFloodingDeviceCannotHoldACommandPastItsWaits)
{
    SimDevice flooding = simDevice(1, "127.0.5.10");
    flooding.floodMs = 60000; // longer than every run below; the simulator's stop ends it
    startDevices({flooding, simDevice(2, "127.0.5.11")});
    const std::string plan = writeFile("plan.csv", "mac,ip,mask,gateway\n02:00:00:00:00:02,0.0.0.0,0.0.0.0,0.0.0.0\n");

    struct Case {
        std::vector<std::string> arguments;
        std::chrono::milliseconds ownWaits; // besides the discovery's 1,000 ms
    };
    const std::vector<std::string> limits = {"--quiet-wait", "300", "--max-wait", "1000"};
    const Case cases[] = {
        {{"discover"}, 0ms},
        {{"set-ip", "02:00:00:00:00:02", "0.0.0.0", "0.0.0.0", "0.0.0.0", "--reply-wait", "500"}, 1000ms},
        {{"apply", plan, "--reply-wait", "500"}, 1000ms},
    };
    for (const Case& run : cases) {
        const auto start = Clock::now();
        const CliRun ran = cli(with(run.arguments, limits));
        const auto lasted = Clock::now() - start;
        EXPECT_NE(ran.exitCode, -1) << run.arguments.front() << " did not end by itself";
        // Generous: a loaded machine may start the program slowly.
        EXPECT_LT(lasted, 1000ms + run.ownWaits + 3s) << run.arguments.front() << ": " << ran.err;
        if (run.arguments.front() == "discover") {
            EXPECT_EQ(ran.exitCode, 0) << ran.err;
            EXPECT_EQ(lineCount(ran.out), 3) << ran.out; // the heading and each device once
        }
    }
}

} // namespace
} // namespace quillmere::test
