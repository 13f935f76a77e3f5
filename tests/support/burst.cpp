/*
 * Measures how one discovery cycle copes with many replies at once. The protocol socket is set up
 * first, under the emulated buffer limit, then the simulated devices start, and then the cycle
 * runs on the calling thread. The figures come from the table, the clock and the kernel's drop
 * counter. Any set-up step that fails is printed and ends the measurement without figures.
 */
#include "tests/support/burst.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <sched.h>

#include "discovery/device_table.h"
#include "discovery/worker.h"
#include "platform/socket_seam.h"
#include "protocol/channel.h"
#include "tests/support/net_counters.h"
#include "tools/devsim/device_config.h"
#include "tools/devsim/simulator.h"

namespace quillmere::test {

namespace {

// Fatal set-up failures are printed; nothing here ends the process.
class ConsoleHost : public WorkerHost {
public:
    void postUpdateDiscovery() override {}
    void postFinishedDiscovery() override {}
    void runAdapterChoice() override {}
    void showMessageBox(const std::string& caption, const std::string& text) override
    {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    }
    void exitProcess(int code) override { std::fprintf(stderr, "set-up failed with exit code %d\n", code); }
};

} // namespace

bool runAheadOfOrdinaryProcesses()
{
    sched_param priority{};
    // The lowest real-time priority is enough, since a SCHED_FIFO thread runs ahead of all threads
    // under the ordinary policy.
    priority.sched_priority = sched_get_priority_min(SCHED_FIFO);
    return sched_setscheduler(0, SCHED_FIFO, &priority) == 0;
}

std::optional<BurstFigures> measureBurst(int devices, std::optional<int> rmemMax, int floodMs)
{
    ConsoleHost host;
    // The limit has to be in force before the socket is set up, because that is the step it is
    // meant to affect.
    platform::seam::limitReceiveBuffer(rmemMax.value_or(0));
    const SetUpResult setUp = setUpProtocolSocket(host);
    // Cleared before the result is looked at, so the limit does not outlast this call even when
    // the set-up failed.
    platform::seam::clearFailures();
    if (setUp != SetUpResult::Ready)
        return std::nullopt;
    BurstFigures figures;
    figures.devices = devices;
    {
        std::lock_guard lock(tableLock());
        figures.receiveBuffer = platform::receiveBufferSize(protocolSocket());
    }

    devsim::SimulatorOptions options;
    options.http = false;
    std::string error;
    // 127.5.0.1 on: room for every count the simulator can number.
    auto generated = devsim::generatedDevices(devices, htonl(0x7F050001u), error);
    if (!generated) {
        std::fprintf(stderr, "simulator: %s\n", error.c_str());
        return std::nullopt;
    }
    // Must be set here, since the devices are moved into the simulator on the next line.
    generated->front().floodMs = floodMs;
    devsim::Simulator simulator(std::move(*generated), options);
    if (!simulator.start()) {
        std::fprintf(stderr, "simulator: %s\n", simulator.error().c_str());
        return std::nullopt;
    }

    // Emptied first, so that the stored count holds this cycle's devices only.
    deviceTable().clearAndRediscover();
    // The counter keeps running, so only the difference counts: 3 before and 10 after means 7
    // drops in this cycle.
    const long dropsBefore = udpReceiveBufferErrors();
    const auto start = std::chrono::steady_clock::now();
    runDiscoveryCycle(protocolDatagrams(), host);
    figures.cycle = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    figures.kernelDrops = udpReceiveBufferErrors() - dropsBefore;
    figures.stored = deviceTable().count();
    return figures;
}

} // namespace quillmere::test
