// How the receive path keeps up with a burst at every network size: the
// replies of 1,000 to 100,000 devices are handed to the cycle's intake in
// batches, as the socket gives them, and the longest gap between two receives
// says how long the socket went undrained while the table stored a batch.
// The datagrams come from memory, so nothing is sent and the figures are the
// engine's alone:
//   quillmere_bench_intake [--devices 1000 20000 50000 100000] [--runs 5]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "discovery/device_table.h"
#include "discovery/reply_intake.h"
#include "discovery/worker_host.h"
#include "platform/datagram_socket.h"
#include "protocol/channel.h"
#include "tools/devsim/device_config.h"
#include "tools/devsim/reply_encoder.h"

using namespace quillmere;
using Clock = std::chrono::steady_clock;

namespace {

// Gives the prepared replies a batch at a time and notes when each receive was made.
class ReplayedReplies final : public platform::DatagramSocket {
public:
    explicit ReplayedReplies(const std::vector<std::vector<std::uint8_t>>& replies) : replies_(replies)
    {
        receivedAt_.reserve(replies.size() / 8 + 2);
    }
    bool valid() const override { return true; }
    int setMulticastInterface(std::uint32_t) override { return 0; }
    long sendTo(std::span<const std::uint8_t> bytes, std::uint32_t, std::uint16_t) override
    {
        return static_cast<long>(bytes.size());
    }
    int waitReadable(std::chrono::milliseconds) override { return next_ < replies_.size() ? 1 : 0; }
    long receive(std::span<std::uint8_t>) override { return -1; }
    int receiveWaiting(platform::DatagramBatch& batch) override
    {
        receivedAt_.push_back(Clock::now());
        batch.clear();
        int taken = 0;
        while (next_ < replies_.size() && batch.add(replies_[next_])) {
            ++next_;
            ++taken;
        }
        return taken;
    }
    std::size_t discardWaiting(std::size_t) override { return 0; }

    bool drained() const { return next_ == replies_.size(); }
    Clock::duration longestGap() const
    {
        Clock::duration longest{};
        for (std::size_t i = 1; i < receivedAt_.size(); ++i)
            longest = std::max(longest, receivedAt_[i] - receivedAt_[i - 1]);
        return longest;
    }

private:
    const std::vector<std::vector<std::uint8_t>>& replies_;
    std::size_t next_ = 0;
    std::vector<Clock::time_point> receivedAt_;
};

} // namespace

int main(int argc, char** argv)
{
    CLI::App app{"Measures the receive path's longest pause and its cost per reply at many network sizes"};
    std::vector<int> counts = {1000, 20000, 50000, 100000};
    int runs = 5;
    app.add_option("--devices", counts, "Device counts to measure")->check(CLI::Range(1, devsim::MostGeneratedDevices));
    app.add_option("--runs", runs, "Runs per count")->check(CLI::Range(1, 100));
    CLI11_PARSE(app, argc, argv);

    SilentWorkerHost host;
    for (const int count : counts) {
        std::string error;
        const auto devices = devsim::generatedDevices(count, 0x0100000A, error); // 10.0.0.1 on
        if (!devices) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        std::vector<std::vector<std::uint8_t>> replies;
        for (const auto& device : *devices)
            replies.push_back(devsim::encodeDiscoveryReply(device));
        for (int run = 0; run < runs; ++run) {
            // Each run starts from an empty table, as a discovery does.
            deviceTable().clearAndRediscover();
            ReplayedReplies socket(replies);
            ReplyIntake intake(host);
            std::lock_guard lock(tableLock());
            const auto start = Clock::now();
            while (!socket.drained())
                intake.takeWaiting(socket, Clock::now() + std::chrono::seconds(10));
            const auto elapsed = Clock::now() - start;
            using std::chrono::duration;
            std::printf("devices=%d stored=%zu per-reply=%.0f ns longest-gap=%.3f ms\n", count, deviceTable().count(),
                        duration<double, std::nano>(elapsed).count() / count,
                        duration<double, std::milli>(socket.longestGap()).count());
            std::fflush(stdout);
        }
    }
    return 0;
}
