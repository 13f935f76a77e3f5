#include "tools/cli/engine_session.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <mutex>
#include <string>

#include "discovery/device_rows.h"
#include "discovery/device_table.h"
#include "discovery/local_adapters.h"
#include "discovery/worker.h"
#include "discovery/worker_host.h"
#include "platform/ipv4.h"
#include "protocol/channel.h"
#include "tools/cli/device_view.h"
#include "tools/cli/messages.h"
#include "tools/cli/progress.h"

namespace quillmere::cli {

namespace {

// The worker's host for a process without windows: nothing to post, no
// adapter dialog (the engine picks one unless --adapter said otherwise), boxes
// go to standard error, and the exit is left to the command, which learns
// from the engine's results whether anything failed.
class CliHost : public WorkerHost {
public:
    // Called as each reply is stored; a burst of replies redraws the count
    // a few times a second, not once per reply.
    void postUpdateDiscovery() override
    {
        const auto now = std::chrono::steady_clock::now();
        if (now - lastShown_ < std::chrono::milliseconds(100))
            return;
        lastShown_ = now;
        const std::size_t count = deviceTable().count();
        showProgress("Discovering \u2026 " + std::to_string(count) + (count == 1 ? " device" : " devices"));
    }
    void postFinishedDiscovery() override {}
    void runAdapterChoice() override {}
    void showMessageBox(const std::string& caption, const std::string& text) override
    {
        std::string line = (caption.empty() ? "" : caption + ": ") + text;
        std::replace(line.begin(), line.end(), '\n', ' ');
        reportError(line);
    }
    void exitProcess(int) override {}

private:
    std::chrono::steady_clock::time_point lastShown_{};
};

// When the adapter given is none of this host's, says so, with the ones there are.
void explainAdapter(const NetworkOptions& options)
{
    if (options.adapter.empty() || options.adapter == AllAdapters)
        return;
    const std::uint32_t wanted = adapterHostOrder(options);
    std::string known;
    for (const LocalAdapter& adapter : localAdapters()) {
        if (adapter.address == wanted)
            return;
        known += (known.empty() ? "" : ", ") + adapterText(adapter);
    }
    reportError("--adapter " + options.adapter + " is not an address of this host; its addresses are: " +
                (known.empty() ? "none but loopback" : known));
}

} // namespace

void useNetworkOptions(const NetworkOptions& options)
{
    applyTiming(options);
    if (options.adapter == AllAdapters)
        chooseAllAdapters();
    else
        setDiscoveryAdapter(platform::toNetworkOrder(adapterHostOrder(options)));
}

namespace {

// Lives as long as the process: the socket set up by discoverOnce serves every later cycle.
CliHost& cliHost()
{
    static CliHost host;
    return host;
}

std::optional<std::vector<DeviceRecord>> runCycle()
{
    CliHost& host = cliHost();
    showProgress("Discovering \u2026");
    const CycleResult cycle = runDiscoveryCycle(protocolDatagrams(), host);
    clearProgress();
    // A request not sent or a wait that failed: the list may lack devices.
    if (cycle.failed())
        return std::nullopt;
    std::vector<DeviceRecord> devices;
    deviceTable().forEachRecord([&](const DeviceRecord& record) { devices.push_back(record); });
    return sortedByAddress(std::move(devices));
}

} // namespace

std::string receiveBufferNote(platform::Socket& socket)
{
    // As the system counts it: Linux reports twice what it grants.
    const int whole = platform::ReceiveBufferReportFactor * ProtocolReceiveBufferBytes;
    const int reported = platform::receiveBufferSize(socket);
    if (reported < 0 || reported >= whole)
        return {};
    return "the system granted a receive buffer of " + std::to_string(reported) + " bytes, not the " +
           std::to_string(whole) + " asked for: when many devices answer at once, replies beyond it are lost "
           "(net.core.rmem_max sets the limit for users without privileges)";
}

std::optional<std::vector<DeviceRecord>> discoverOnce(const NetworkOptions& options)
{
    // The adapter is set before the socket, so that the set-up binds to it and
    // picks its multicast interface just as it does after the adapter dialog.
    useNetworkOptions(options);
    if (setUpProtocolSocket(cliHost()) != SetUpResult::Ready) {
        explainAdapter(options);
        return std::nullopt;
    }
    if (options.verbose) {
        std::lock_guard lock(tableLock());
        if (const std::string note = receiveBufferNote(protocolSocket()); !note.empty())
            reportError(note);
    }
    return runCycle();
}

std::optional<std::vector<DeviceRecord>> discoverAgain()
{
    deviceTable().clearAndRediscover();
    return runCycle();
}

std::optional<DeviceRecord> findDeviceByMac(const MacAddress& mac)
{
    const auto devices = discoverAgain();
    if (!devices)
        return std::nullopt;
    const DeviceRecord* device = findDevice(*devices, mac);
    return device ? std::optional<DeviceRecord>(*device) : std::nullopt;
}

} // namespace quillmere::cli
