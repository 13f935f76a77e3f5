/*
 * Runs the simulator program as a separate process and checks it from outside, through its output,
 * exit status and network replies. Program spawns it with both output streams on pipes: line()
 * reads standard output while it runs, and finish() ends or awaits it and collects standard error.
 * Tests of accepted input wait for the "ready" line before they send requests, and then compare
 * the replies with the configured devices. Tests of refused input expect no line at all, then a
 * status and a reason.
 */
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "protocol/decode.h"
#include "tests/devsim/requester.h"
#include "tests/support/isolation.h"
#include "tools/devsim/device_config.h"

// Passed to posix_spawn below, so the program inherits the environment of the test.
extern char** environ;

namespace quillmere::devsim {
namespace {

using namespace std::chrono_literals;

// The program run as a person would: its output read line by line.
class Program {
public:
    explicit Program(std::vector<std::string> arguments)
    {
        int out[2];
        int err[2];
        EXPECT_EQ(pipe(out), 0);
        EXPECT_EQ(pipe(err), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The write ends become the child's streams 1 and 2; the read ends are closed there, as
        // they belong to the parent.
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, err[0]);
        arguments.insert(arguments.begin(), DEVSIM_PROGRAM);
        // The pointers refer to the strings in arguments, so the program name is inserted before
        // they are taken: a later insertion could move the strings.
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        EXPECT_EQ(posix_spawn(&pid_, DEVSIM_PROGRAM, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        // With the parent's copies closed, the pipes report their end once the child is gone;
        // otherwise the read loop in finish() would wait forever.
        close(out[1]);
        close(err[1]);
        out_ = out[0];
        err_ = err[0];
    }

    ~Program()
    {
        // A program still running, as after a failed ASSERT, is killed and reaped here. After
        // finish() pid_ is -1 and this is skipped, so a process number reused by the system is
        // never signalled.
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(out_);
        close(err_);
    }

    // The next line of standard output within `wait`.
    std::optional<std::string> line(std::chrono::milliseconds wait = 3s)
    {
        // One deadline for the whole call, so a line that arrives in pieces does not restart the
        // wait.
        const auto deadline = std::chrono::steady_clock::now() + wait;
        for (;;) {
            // Looks at buffered text first: one read can bring several lines, and those left over
            // are returned by later calls without polling.
            if (const auto end = pending_.find('\n'); end != std::string::npos) {
                std::string line = pending_.substr(0, end);
                pending_.erase(0, end + 1);
                return line;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd entry{out_, POLLIN, 0};
            // A negative timeout would make poll wait without limit, so the call gives up before
            // passing one on.
            if (left.count() <= 0 || poll(&entry, 1, static_cast<int>(left.count())) <= 0)
                return std::nullopt;
            char chunk[512];
            const auto size = read(out_, chunk, sizeof chunk);
            // At the end of the output an unfinished last line stays in pending_ and is not
            // returned.
            if (size <= 0)
                return std::nullopt;
            pending_.append(chunk, static_cast<std::size_t>(size));
        }
    }

    // Its exit status once it ends (after `signal`, when given), and its standard error.
    int finish(int signal = 0)
    {
        // Without a signal this waits for the program to end by itself.
        if (signal)
            kill(pid_, signal);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        char chunk[4096];
        ssize_t size;
        while ((size = read(err_, chunk, sizeof chunk)) > 0)
            errors_.append(chunk, static_cast<std::size_t>(size));
        // A death by signal is reported as 128 plus its number, as shells do: SIGKILL, 9, gives
        // 137.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // Empty until finish() has run, since standard error is read only there.
    const std::string& errors() const { return errors_; }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::string pending_;
    std::string errors_;
};

std::string writeFile(const std::string& name, const std::string& contents)
{
    const std::string path = ::testing::TempDir() + name;
    // The temporary stream is destroyed at the end of this statement, so the contents are flushed
    // and the file closed before a program opens it.
    std::ofstream(path) << contents;
    return path;
}

// Returns the decoded replies in order of arrival; the tests rely on this being the order of the
// devices.
std::vector<DeviceRecord> discover()
{
    Requester requester;
    requester.sendDiscovery();
    std::vector<DeviceRecord> records;
    for (const auto& reply : requester.collect()) {
        DeviceRecord record{};
        EXPECT_EQ(decodeMessage(reply, record, nullptr), ResultOk);
        records.push_back(record);
    }
    return records;
}

class ProgramTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::requireIsolatedNetwork(); }
};

TEST_F(ProgramTest, ServesTheDevicesOfAConfigFileAndLogsEachRequest)
{
    const auto config = writeFile("devices.json", R"([
        {"mac": "02:00:00:00:00:01", "ip": "127.0.5.10", "mask": "255.0.0.0", "gateway": "0.0.0.0",
         "name": "Hall", "productCode": 3},
        {"mac": "02:00:00:00:00:02", "name": null, "silent": false}
    ])");
    Program program({"--config", config, "--http-port", "8090", "--reboot-silence-ms", "100"});
    // Waiting for this line keeps the discovery request from going out before the program can hear
    // it.
    ASSERT_EQ(program.line(), "ready");

    const auto records = discover();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_STREQ(records[0].name, "Hall");
    EXPECT_EQ(records[0].ipAddress, address("127.0.5.10"));
    EXPECT_STREQ(records[1].name, "(none)");
    const auto logged = program.line();
    ASSERT_TRUE(logged);
    // Only the beginning is compared, because the sender's port differs from run to run.
    EXPECT_TRUE(logged->starts_with("DiscoveryRequest from 127.0.0.1:")) << *logged;

    Requester requester;
    requester.sendNetConfig({address("127.0.5.20"), address("255.0.0.0"), 0, {0x02, 0, 0, 0, 0, 0x01}}, "qhzt");
    ASSERT_TRUE(requester.next(1s));
    // This must be the very next line, so it also shows that the discovery above was logged just
    // once.
    EXPECT_EQ(program.line(), "NetConfigRequest for 02:00:00:00:00:01 ip=127.0.5.20 mask=255.0.0.0 "
                              "gateway=0.0.0.0 password=accepted");

    // Status 0 means the program ended in order; had SIGTERM killed it, finish() would return 128
    // + 15 = 143.
    EXPECT_EQ(program.finish(SIGTERM), 0);
}

TEST_F(ProgramTest, GeneratesNumberedDevices)
{
    Program program({"--devices", "3", "--first-address", "127.0.7.1", "--no-http"});
    ASSERT_EQ(program.line(), "ready");
    const auto records = discover();
    ASSERT_EQ(records.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const DeviceRecord& r = records[static_cast<std::size_t>(i)];
        EXPECT_EQ(r.mac, (MacAddress{0x02, 0, 0, 0, 0, static_cast<std::uint8_t>(i + 1)}));
        // The last octet counts up from the first address, in step with the last byte of the MAC
        // and the number in the name.
        EXPECT_EQ(r.ipAddress, address(("127.0.7." + std::to_string(i + 1)).c_str()));
        EXPECT_EQ(r.subnetMask, address("255.0.0.0"));
        EXPECT_EQ(std::string(r.name), "Device " + std::to_string(i + 1));
        EXPECT_EQ(r.productCode, i + 1);
    }
    EXPECT_EQ(program.finish(SIGINT), 0);
}

TEST_F(ProgramTest, RefusesBadInputWithAReasonAndWithoutListening)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* reason;
        int status; // 2: bad arguments or device file; 1: cannot listen
    };
    const std::string badConfig = writeFile("bad.json", R"([{"ip": "1.2.3"}])");
    const std::string hugeNumber = writeFile("huge.json", R"([{"replyDelayMs": 1e400}])");
    // The device files fail while being read or checked. /dev/zero never ends, so its case passes
    // only if reading stops at the size limit. The unknown link comes to light only when listening
    // starts, hence status 1.
    const std::vector<Case> cases = {
        {{"--config", badConfig}, "device 1: \"ip\" is not a dotted quad", 2},
        {{"--config", hugeNumber}, "number overflow", 2},
        {{"--config", "/nonexistent/devices.json"}, "--config", 2},
        {{"--config", "/dev/zero"}, "/dev/zero is larger than 4 MiB", 2},
        {{"--devices", "2", "--first-address", "127.0.5"}, "--first-address is not a dotted quad", 2},
        {{"--devices", std::to_string(MostGeneratedDevices + 1)}, "--devices", 2},
        {{"--interface", "qz9", "--no-http"}, "no link named \"qz9\"", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        Program program(c.arguments);
        // No line within a second, or the end of the output before that, means "ready" was never
        // printed.
        EXPECT_FALSE(program.line(1s));
        EXPECT_EQ(program.finish(), c.status);
        // Has to follow finish(), which fills the text searched here.
        EXPECT_NE(program.errors().find(c.reason), std::string::npos) << program.errors();
    }
}

} // namespace
} // namespace quillmere::devsim
