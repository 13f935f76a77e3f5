// What one datagram costs inside a discovery cycle: receiving it, decoding it,
// storing its record and posting "UpdateDiscovery", with the replies of a
// network of 5,000 devices already waiting on the socket. Sends on loopback,
// so it runs only in a private namespace:
//   tests/netns/run-isolated --loopback -- quillmere_bench_cycle

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include <arpa/inet.h>

#include <benchmark/benchmark.h>

#include "discovery/device_table.h"
#include "discovery/reply_intake.h"
#include "discovery/worker_host.h"
#include "platform/socket.h"
#include "protocol/channel.h"
#include "protocol/decode.h"
#include "tests/support/isolation.h"
#include "tools/devsim/device_config.h"
#include "tools/devsim/reply_encoder.h"

namespace quillmere {
namespace {

constexpr int Devices = 5000;
// Datagrams sent before each timed drain: well inside a 4 MiB buffer.
constexpr int Burst = 2000;

// Posts as the window's host does: a flag set per stored reply, one message
// only while none is waiting.
class MergingHost : public WorkerHost {
public:
    void postUpdateDiscovery() override
    {
        if (!pending_.exchange(true, std::memory_order_acq_rel))
            posted_.fetch_add(1, std::memory_order_relaxed);
    }
    void postFinishedDiscovery() override {}
    void runAdapterChoice() override {}
    void showMessageBox(const std::string&, const std::string&) override {}
    void exitProcess(int) override {}

private:
    std::atomic<bool> pending_{false};
    std::atomic<long> posted_{0};
};

struct Loopback {
    platform::Socket receiver = platform::createUdpSocket();
    platform::Socket sender = platform::createUdpSocket();
    std::uint16_t port = 0;
    std::vector<std::vector<std::uint8_t>> replies;
    int next = 0;

    Loopback()
    {
        const std::uint32_t local = htonl(INADDR_LOOPBACK);
        platform::bindTo(receiver, local, 0);
        platform::setReceiveBufferSize(receiver, 4 << 20);
        sockaddr_in name{};
        socklen_t size = sizeof name;
        getsockname(receiver.descriptor(), reinterpret_cast<sockaddr*>(&name), &size);
        port = ntohs(name.sin_port);
        std::string error;
        const auto devices = devsim::generatedDevices(Devices, htonl(0x7F050001u), error);
        for (const auto& device : devices.value())
            replies.push_back(devsim::encodeDiscoveryReply(device));
    }

    // The next `count` devices' replies, round the network: after the first
    // lap every reply replaces a record.
    void sendBurst(int count)
    {
        for (int i = 0; i < count; ++i, next = (next + 1) % Devices)
            platform::sendTo(sender, replies[next], htonl(INADDR_LOOPBACK), port);
    }
};

template <typename Drain>
void measure(benchmark::State& state, Drain drain)
{
    Loopback network;
    deviceTable().clearAndRediscover();
    network.sendBurst(Devices); // the table holds the whole network from here on
    std::lock_guard lock(tableLock());
    drain(network.receiver, Devices);
    for (auto _ : state) {
        state.PauseTiming();
        network.sendBurst(Burst);
        state.ResumeTiming();
        drain(network.receiver, Burst);
    }
    state.SetItemsProcessed(state.iterations() * Burst);
    if (deviceTable().count() != Devices)
        state.SkipWithError("not every reply reached the table");
}

// The cycle's way: batches of datagrams per system call.
void BM_CycleBatchPerDatagram(benchmark::State& state)
{
    MergingHost host;
    ReplyIntake intake(host);
    measure(state, [&](platform::Socket& socket, int count) {
        platform::SystemDatagramSocket datagrams(socket);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (long taken = 0; taken < count;)
            taken += std::max(intake.takeWaiting(datagrams, deadline), 0L);
    });
}
BENCHMARK(BM_CycleBatchPerDatagram)->Unit(benchmark::kMicrosecond);

// For comparison: a readiness wait and a receive for every datagram.
void BM_CycleSinglePerDatagram(benchmark::State& state)
{
    MergingHost host;
    MessageBuffer buffer{};
    measure(state, [&](platform::Socket& socket, int count) {
        for (int taken = 0; taken < count; ++taken) {
            platform::waitReadable(socket, std::chrono::milliseconds(1000));
            const long received = platform::receive(socket, buffer);
            DeviceRecord record{};
            decodeMessage(std::span(buffer).first(static_cast<std::size_t>(received)), record, nullptr);
            if (record.messageType == DiscoveryReply) {
                deviceTable().addOrReplace(record);
                host.postUpdateDiscovery();
            }
        }
    });
}
BENCHMARK(BM_CycleSinglePerDatagram)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace quillmere

int main(int argc, char** argv)
{
    quillmere::test::requireIsolatedNetwork();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
