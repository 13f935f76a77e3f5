#include "tools/cli/engine_session.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include "discovery/device_table.h"
#include "discovery/local_adapters.h"
#include "presentation/program_texts.h"
#include "discovery/worker.h"
#include "discovery/worker_host.h"
#include "platform/ipv4.h"
#include "presentation/device_rows.h"
#include "protocol/channel.h"
#include "settings/user_settings.h"
#include "protocol/message.h"
#include "protocol/timing.h"
#include "tools/cli/device_lookup.h"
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
        if (holding_)
            held_.push_back(std::move(line));
        else
            reportError(line);
    }
    void exitProcess(int) override {}

    // Boxes are kept back from here until releaseMessages(), so that a
    // plainer reason can come first.
    void holdMessages() { holding_ = true; }
    void releaseMessages()
    {
        holding_ = false;
        for (const std::string& line : held_)
            reportError(line);
        held_.clear();
    }

private:
    std::chrono::steady_clock::time_point lastShown_{};
    bool holding_ = false;
    std::vector<std::string> held_;
};

// Lives as long as the process: the socket set up by discoverOnce serves every later cycle.
CliHost& cliHost()
{
    static CliHost host;
    return host;
}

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
    reportError("--adapter " + options.adapter + " is not an address of this host; its addresses are: "
                + (known.empty() ? "none but loopback" : known));
}

} // namespace

void useNetworkOptions(const NetworkOptions& options)
{
    const std::unique_ptr<UserSettings> settings = openUserSettings();
    // The wait a slow link needs, set once in the window, serves here too;
    // --quiet-wait overrides it.
    applyQuietWaitSetting(*settings);
    applyTiming(options);
    // The desktop program's setting, so that one firewall rule serves both.
    setReplyPort(replyPortSetting(*settings));
    if (options.adapter == AllAdapters)
        chooseAllAdapters();
    else
        setDiscoveryAdapter(platform::toNetworkOrder(adapterHostOrder(options)));
}

namespace {

// Set by discoverOnce for the cycles of the whole command.
bool describeCycles = false;

std::string secondsText(std::chrono::steady_clock::duration duration)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
    return std::to_string(ms / 1000) + "." + std::to_string(ms % 1000 / 100) + std::to_string(ms % 100 / 10) + " s";
}

// What --verbose says of a cycle: where the request went, what came back, how long it took.
std::string cycleText(const CycleResult& cycle, std::chrono::steady_clock::duration took)
{
    std::array<std::uint8_t, MessageBufferSize> request{};
    std::string text = "discovery: a DiscoveryRequest of " + std::to_string(buildDiscoveryRequest(request))
                       + " bytes to " + DiscoveryGroup + " port " + std::to_string(DiscoveryPort);
    std::string failed;
    for (const DiscoverySend& send : lastDiscoverySends()) {
        const std::string through = send.adapter != 0 ? adapterText(send.adapter) : "the system's default interface";
        if (send.error == 0)
            text += " through " + through + ",";
        else
            failed += "; not through " + through + ": " + platform::socketErrorText(send.error);
    }
    if (text.back() == ',')
        text.pop_back();
    text += failed + ", " + std::to_string(cycle.requests) + (cycle.requests == 1 ? " time" : " times") + "; "
            + std::to_string(cycle.stored) + (cycle.stored == 1 ? " reply" : " replies") + " stored of "
            + std::to_string(cycle.received) + (cycle.received == 1 ? " datagram" : " datagrams") + " in "
            + secondsText(took);
    if (cycle.ending == CycleResult::Ending::Quiet)
        text += ", ended after " + std::to_string(timing().quietWait.count()) + " ms without a new device";
    else if (cycle.ending == CycleResult::Ending::LimitReached)
        text += ", ended at the limit of " + std::to_string(timing().cycleLimit.count()) + " ms";
    return text;
}

// One cycle; false when the request was not sent or a wait failed: the list may lack devices.
bool cycleIntoTable(const std::optional<MacAddress>& sought)
{
    CliHost& host = cliHost();
    showProgress("Discovering \u2026");
    const auto start = std::chrono::steady_clock::now();
    const CycleResult cycle = runDiscoveryCycle(protocolDatagrams(), host, sought);
    clearProgress();
    if (describeCycles)
        reportError(cycleText(cycle, std::chrono::steady_clock::now() - start));
    if (cycle.failed())
        return false;
    if (deviceTable().cut()) {
        std::string text = texts::ListCut;
        text.replace(text.find("%1"), 2, std::to_string(MaxDevices));
        reportError(text);
    }
    return true;
}

std::vector<DeviceRecord> tableRecordsByAddress()
{
    std::vector<DeviceRecord> devices;
    devices.reserve(deviceTable().count());
    deviceTable().forEachDevice([&](const quillmere::DeviceView& device) { devices.push_back(recordOf(device)); });
    return sortedByAddress(std::move(devices));
}

std::optional<std::vector<DeviceRecord>> runCycle(const std::optional<MacAddress>& sought)
{
    if (!cycleIntoTable(sought))
        return std::nullopt;
    return tableRecordsByAddress();
}

} // namespace

std::string receiveBufferNote(platform::Socket& socket)
{
    // As the system counts it: Linux reports twice what it grants.
    const int whole = platform::ReceiveBufferReportFactor * ProtocolReceiveBufferBytes;
    const int reported = platform::receiveBufferSize(socket);
    if (reported < 0 || reported >= whole)
        return {};
    return "the system granted a receive buffer of " + std::to_string(reported) + " bytes, not the "
           + std::to_string(whole)
           + " asked for: when many devices answer at once, replies beyond it are lost "
             "(net.core.rmem_max sets the limit for users without privileges)";
}

bool discoverIntoTable(const NetworkOptions& options, const std::optional<MacAddress>& sought)
{
    // The adapter is set before the socket, so that the set-up binds to it and
    // picks its multicast interface just as it does after the adapter dialog.
    useNetworkOptions(options);
    describeCycles = options.verbose;
    CliHost& host = cliHost();
    host.holdMessages();
    const SetUpResult setUp = setUpProtocolSocket(host);
    // The reason a user can act on first, the system's error after it.
    if (setUp != SetUpResult::Ready)
        explainAdapter(options);
    host.releaseMessages();
    if (setUp != SetUpResult::Ready)
        return false;
    if (options.verbose) {
        std::lock_guard lock(tableLock());
        if (const std::string note = receiveBufferNote(protocolSocket()); !note.empty())
            reportError(note);
    }
    return cycleIntoTable(sought);
}

std::optional<std::vector<DeviceRecord>> discoverOnce(const NetworkOptions& options,
                                                      const std::optional<MacAddress>& sought)
{
    if (!discoverIntoTable(options, sought))
        return std::nullopt;
    return tableRecordsByAddress();
}

std::optional<std::vector<DeviceRecord>> discoverAgain()
{
    deviceTable().clearAndRediscover();
    return runCycle(std::nullopt);
}

std::optional<DeviceRecord> discoverDeviceAgain(const MacAddress& mac)
{
    deviceTable().clearAndRediscover();
    const auto devices = runCycle(mac);
    if (!devices)
        return std::nullopt;
    const DeviceRecord* device = findDevice(*devices, mac);
    return device ? std::optional<DeviceRecord>(*device) : std::nullopt;
}

} // namespace quillmere::cli
