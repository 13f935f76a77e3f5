#include "tools/devsim/simulator.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <queue>
#include <thread>

#include "platform/ipv4.h"
#include "tools/devsim/device_socket.h"
#include "tools/devsim/reply_encoder.h"
#include "tools/devsim/request_parser.h"
#include "tools/devsim/text_format.h"
#include "tools/devsim/web_page.h"

namespace quillmere::devsim {

namespace {

using Clock = std::chrono::steady_clock;

// Room for any datagram, so that an oversized one is logged at its real size.
constexpr std::size_t ReceiveRoom = 65536;
// Copies a flooding device sends between two looks at the request socket, so
// that a flood never keeps the simulator from hearing requests or its stop.
constexpr int FloodRound = 64;

// A reply held back by a device's replyDelayMs.
struct DelayedSend {
    Clock::time_point due;
    std::uint64_t order; // keeps a device's datagrams in the order they were made
    std::vector<std::uint8_t> bytes;
    Peer to;
    bool operator>(const DelayedSend& other) const { return due != other.due ? due > other.due : order > other.order; }
};

// A device's reply repeated without pause until `until`.
struct Flood {
    std::size_t device;
    Peer to;
    Clock::time_point until;
};

} // namespace

struct Simulator::State {
    SimulatorOptions options;

    mutable std::mutex mutex;
    mutable std::condition_variable requestsChanged;
    std::vector<SimDevice> devices;                  // under mutex; written only by the loop thread
    std::vector<Clock::time_point> silentUntil;      // rebooting devices; under mutex
    std::vector<std::optional<SimDevice>> bootState; // revertsAfterRestart: what it comes back as; under mutex
    // When the last restart ends: the web port refuses until then, as a
    // device's does while it boots. Loop thread only.
    Clock::time_point webDownUntil{};
    struct Received {
        std::vector<std::uint8_t> datagram;
        std::string line;
    };
    std::deque<Received> recent;               // the last RecentRequestCount; under mutex
    std::size_t datagrams = 0;                 // under mutex
    std::array<std::size_t, 0x10000> byType{}; // datagrams with the magic, by type; under mutex
    std::string error;

    // Only the loop thread touches these once it runs.
    std::vector<std::vector<std::uint8_t>> discoveryReplies; // built in advance, one per device
    std::priority_queue<DelayedSend, std::vector<DelayedSend>, std::greater<>> delayed;
    std::uint64_t sendOrder = 0;
    std::vector<Flood> floods;
    // What one request is answered with at once; sent after its log line is
    // recorded, so that whoever holds a reply also finds the line.
    std::vector<std::span<const std::uint8_t>> outbox;
    std::deque<std::vector<std::uint8_t>> outboxStorage;
    Peer outboxTarget;
    std::vector<std::uint8_t> receiveBuffer = std::vector<std::uint8_t>(ReceiveRoom);

    DeviceSocket socket;
    std::thread loop;
    std::unique_ptr<WebServer> web;
    bool started = false;

    bool openSocket();
    bool openWeb();
    // Closes the web port during a restart and opens it again after.
    void keepWebInStep(Clock::time_point now);
    void run();
    void handle(std::span<const std::uint8_t> datagram, const Peer& from);
    void answerDiscovery(const ParsedRequest& request, const Peer& from);
    // A flooding device floods one asker at its own rate: a request that comes
    // while it floods that asker makes the flood last longer, not faster.
    void startFlood(std::size_t device, const Peer& to, Clock::time_point until);
    void answerNetConfig(const ParsedRequest& request, const Peer& from, std::string& line);
    void answerReboot(const ParsedRequest& request, const Peer& from, std::string& line);
    // Every device with the request's MAC answers it; `accept` runs under the
    // mutex for each one whose password matched.
    using Accept = std::function<void(std::size_t device, Clock::time_point now)>;
    void answerConfiguration(const ParsedRequest& request, const Peer& from, std::uint16_t replyType, std::string& line,
                             const Accept& accept);
    void send(std::size_t device, std::span<const std::uint8_t> bytes, const Peer& to, Clock::time_point now);
    void send(std::size_t device, std::vector<std::uint8_t> bytes, const Peer& to, Clock::time_point now);
    void flushOutbox();
    void sendDue(Clock::time_point now);
    void sendFloods(Clock::time_point now);
    void record(std::span<const std::uint8_t> datagram, std::string line);
    bool rebooting(std::size_t device, Clock::time_point now) const { return now < silentUntil[device]; }
    PageAnswer page(std::uint32_t localAddress) const;
};

Simulator::Simulator(std::vector<SimDevice> devices, SimulatorOptions options) : state_(std::make_unique<State>())
{
    state_->options = std::move(options);
    state_->devices = std::move(devices);
    state_->silentUntil.assign(state_->devices.size(), Clock::time_point{});
    state_->bootState.assign(state_->devices.size(), std::nullopt);
    for (const SimDevice& device : state_->devices)
        state_->discoveryReplies.push_back(encodeDiscoveryReply(device));
}

Simulator::~Simulator()
{
    stop();
}

bool Simulator::State::openSocket()
{
    return socket.open(options.multicastInterface, error);
}

bool Simulator::State::openWeb()
{
    if (!options.http)
        return true;
    web = std::make_unique<WebServer>([this](std::uint32_t localAddress) { return page(localAddress); });
    std::string why;
    if (!web->start(options.httpPort, why)) {
        error = why;
        web.reset();
        return false;
    }
    return true;
}

bool Simulator::start()
{
    State& s = *state_;
    if (s.started)
        return true;
    s.error.clear();
    if (!s.openSocket() || !s.openWeb()) {
        s.socket.close();
        return false;
    }
    s.started = true;
    {
        const auto now = Clock::now();
        std::lock_guard lock(s.mutex);
        for (std::size_t i = 0; i < s.devices.size(); ++i)
            if (s.devices[i].appearsAfterMs > 0)
                s.silentUntil[i] = now + std::chrono::milliseconds(s.devices[i].appearsAfterMs);
    }
    s.loop = std::thread([&s] { s.run(); });
    return true;
}

void Simulator::stop()
{
    State& s = *state_;
    if (!s.started)
        return;
    s.socket.wake();
    s.loop.join();
    s.delayed = {}; // a restarted simulator does not answer old requests
    s.floods.clear();
    if (s.web)
        s.web->stop();
    s.web.reset();
    s.socket.close();
    s.started = false;
}

void Simulator::State::run()
{
    for (;;) {
        int timeout = floods.empty() ? -1 : 0;
        const auto waitUntil = [&](Clock::time_point due) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now());
            const int ms = static_cast<int>(std::clamp<long long>(left.count(), 0, 60000));
            timeout = timeout < 0 ? ms : std::min(timeout, ms);
        };
        if (floods.empty() && !delayed.empty())
            waitUntil(delayed.top().due);
        if (web == nullptr && options.http && webDownUntil != Clock::time_point{})
            waitUntil(webDownUntil);
        if (!socket.wait(timeout))
            return;
        // Take everything queued at once, so that a burst of requests is
        // answered without a wait per datagram.
        for (;;) {
            Peer from;
            const long size = socket.receive(receiveBuffer, from);
            if (size < 0)
                break;
            const auto kept = std::min(static_cast<std::size_t>(size), receiveBuffer.size());
            handle({receiveBuffer.data(), kept}, from);
        }
        sendDue(Clock::now());
        sendFloods(Clock::now());
        keepWebInStep(Clock::now());
    }
}

void Simulator::State::keepWebInStep(Clock::time_point now)
{
    if (!options.http)
        return;
    if (now < webDownUntil) {
        // One listener serves every address, so a restart closes it for all:
        // a probe must not find the port open while discovery is silent.
        if (web != nullptr) {
            web->stop();
            web.reset();
        }
        return;
    }
    webDownUntil = {};
    if (web == nullptr && !openWeb() && options.logSink)
        options.logSink("Web pages not served again: " + error);
}

void Simulator::State::handle(std::span<const std::uint8_t> datagram, const Peer& from)
{
    const std::string sender = platform::dottedQuadFromNetworkOrder(from.address) + ":" + std::to_string(from.port);
    auto parsed = parseRequest(datagram);
    if (auto* why = std::get_if<std::string>(&parsed)) {
        record(datagram, "Ignored " + std::to_string(datagram.size()) + " bytes from " + sender + ": " + *why);
        return;
    }
    const ParsedRequest& request = std::get<ParsedRequest>(parsed);
    outboxTarget = from;
    std::string line;
    switch (request.type) {
    case DiscoveryRequest:
        line = "DiscoveryRequest from " + sender;
        answerDiscovery(request, from);
        break;
    case NetConfigRequest: answerNetConfig(request, from, line); break;
    default:
        answerReboot(request, from, line);
        // The port closes before the reply leaves, so that whoever acts on the
        // reply finds it refusing, never a listener that no device stands behind.
        keepWebInStep(Clock::now());
        break;
    }
    record(datagram, line);
    flushOutbox();
}

void Simulator::State::flushOutbox()
{
    // A tight loop over replies built in advance: thousands go out in milliseconds.
    for (const auto bytes : outbox)
        socket.send(bytes, outboxTarget);
    outbox.clear();
    outboxStorage.clear();
}

void Simulator::State::record(std::span<const std::uint8_t> datagram, std::string line)
{
    {
        std::lock_guard lock(mutex);
        if (recent.size() == RecentRequestCount)
            recent.pop_front();
        recent.push_back({{datagram.begin(), datagram.end()}, line});
        ++datagrams;
        if (datagram.size() >= HeaderSize && std::equal(Magic.begin(), Magic.end(), datagram.begin()))
            ++byType[static_cast<std::size_t>(datagram[4] << 8 | datagram[5])];
    }
    requestsChanged.notify_all();
    if (options.logSink)
        options.logSink(options.logBytes ? line + "\n  " + hexText(datagram) : line);
}

void Simulator::State::startFlood(std::size_t device, const Peer& to, Clock::time_point until)
{
    for (Flood& flood : floods) {
        if (flood.device == device && flood.to.address == to.address && flood.to.port == to.port) {
            flood.until = std::max(flood.until, until);
            return;
        }
    }
    floods.push_back({device, to, until});
}

void Simulator::State::answerDiscovery(const ParsedRequest& request, const Peer& from)
{
    const auto now = Clock::now();
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const SimDevice& device = devices[i];
        if (device.silent || rebooting(i, now) || (request.mac != AllDevices && request.mac != device.mac))
            continue;
        send(i, discoveryReplies[i], from, now);
        if (device.answerTwice)
            send(i, discoveryReplies[i], from, now);
        for (const auto& extra : device.extraDatagrams)
            send(i, extra, from, now);
        if (device.floodMs > 0)
            startFlood(i, from, now + std::chrono::milliseconds(device.floodMs));
    }
}

void Simulator::State::answerNetConfig(const ParsedRequest& request, const Peer& from, std::string& line)
{
    line = "NetConfigRequest for " + macText(request.mac)
           + " ip=" + platform::dottedQuadFromNetworkOrder(request.ipAddress)
           + " mask=" + platform::dottedQuadFromNetworkOrder(request.subnetMask)
           + " gateway=" + platform::dottedQuadFromNetworkOrder(request.gateway);
    answerConfiguration(request, from, NetConfigReply, line, [&](std::size_t i, Clock::time_point) {
        if (devices[i].revertsAfterRestart && !bootState[i])
            bootState[i] = devices[i];
        devices[i].ipAddress = request.ipAddress;
        devices[i].subnetMask = request.subnetMask;
        devices[i].gateway = request.gateway;
        discoveryReplies[i] = encodeDiscoveryReply(devices[i]);
    });
}

void Simulator::State::answerReboot(const ParsedRequest& request, const Peer& from, std::string& line)
{
    line = "RebootRequest for " + macText(request.mac);
    answerConfiguration(request, from, RebootReply, line, [&](std::size_t i, Clock::time_point now) {
        // Down from the request on, and for the set time after its reply.
        silentUntil[i] = devices[i].goneAfterRestart
                             ? Clock::time_point::max()
                             : now + std::chrono::milliseconds(std::max(devices[i].replyDelayMs, 0))
                                   + std::chrono::milliseconds(options.rebootSilenceMs);
        if (!devices[i].goneAfterRestart)
            webDownUntil = std::max(webDownUntil, silentUntil[i]);
        if (bootState[i]) {
            devices[i] = *bootState[i];
            bootState[i].reset();
            discoveryReplies[i] = encodeDiscoveryReply(devices[i]);
        }
    });
}

void Simulator::State::answerConfiguration(const ParsedRequest& request, const Peer& from, std::uint16_t replyType,
                                           std::string& line, const Accept& accept)
{
    const auto now = Clock::now();
    bool found = false;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (devices[i].mac != request.mac)
            continue;
        found = true;
        if (devices[i].silent || rebooting(i, now)) {
            line += devices[i].silent ? " (silent, not answered)" : " (rebooting, not answered)";
            continue;
        }
        const bool accepted = request.password == devices[i].password;
        line += accepted ? " password=accepted" : " password=refused";
        if (accepted) {
            std::lock_guard lock(mutex);
            accept(i, now);
        }
        const std::uint8_t flag = devices[i].resultFlag.value_or(accepted ? ResultFlagAccepted : ResultFlagRefused);
        const auto reply = encodeResultReply(replyType, devices[i].mac, flag,
                                             flag == ResultFlagRefused ? devices[i].refusalMessage : std::string());
        if (devices[i].answerTwice)
            send(i, reply, from, now);
        send(i, reply, from, now);
    }
    if (!found)
        line += " (no such device)";
}

void Simulator::State::send(std::size_t device, std::span<const std::uint8_t> bytes, const Peer& to,
                            Clock::time_point now)
{
    // All of a device's datagrams share its delay, so the queue keeps their order.
    const int delay = devices[device].replyDelayMs;
    if (delay > 0) {
        if (delayed.size() >= MostDelayedReplies)
            return;
        delayed.push({now + std::chrono::milliseconds(delay), sendOrder++, {bytes.begin(), bytes.end()}, to});
        return;
    }
    outbox.push_back(bytes);
}

void Simulator::State::send(std::size_t device, std::vector<std::uint8_t> bytes, const Peer& to, Clock::time_point now)
{
    send(device, std::span<const std::uint8_t>(outboxStorage.emplace_back(std::move(bytes))), to, now);
}

void Simulator::State::sendDue(Clock::time_point now)
{
    while (!delayed.empty() && delayed.top().due <= now) {
        const DelayedSend& next = delayed.top();
        socket.send(next.bytes, next.to);
        delayed.pop();
    }
}

void Simulator::State::sendFloods(Clock::time_point now)
{
    std::erase_if(floods, [&](const Flood& flood) { return flood.until <= now; });
    for (const Flood& flood : floods) {
        const auto& reply = discoveryReplies[flood.device];
        for (int copy = 0; copy < FloodRound; ++copy)
            socket.send(reply, flood.to);
    }
}

PageAnswer Simulator::State::page(std::uint32_t localAddress) const
{
    const auto now = Clock::now();
    std::lock_guard lock(mutex);
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (devices[i].ipAddress == localAddress && localAddress != 0 && !rebooting(i, now))
            return {200, devicePage(devices[i])};
    }
    return {};
}

std::string Simulator::error() const
{
    return state_->error;
}

std::vector<SimDevice> Simulator::devices() const
{
    std::lock_guard lock(state_->mutex);
    return state_->devices;
}

std::vector<std::string> Simulator::log() const
{
    std::lock_guard lock(state_->mutex);
    std::vector<std::string> lines;
    for (const auto& received : state_->recent)
        lines.push_back(received.line);
    return lines;
}

std::vector<std::vector<std::uint8_t>> Simulator::requests() const
{
    std::lock_guard lock(state_->mutex);
    std::vector<std::vector<std::uint8_t>> datagrams;
    for (const auto& received : state_->recent)
        datagrams.push_back(received.datagram);
    return datagrams;
}

std::size_t Simulator::datagramCount() const
{
    std::lock_guard lock(state_->mutex);
    return state_->datagrams;
}

std::size_t Simulator::requestCount(std::uint16_t type) const
{
    std::lock_guard lock(state_->mutex);
    return state_->byType[type];
}

void Simulator::waitForRequests(std::uint16_t type, std::size_t count, int timeoutMs) const
{
    std::unique_lock lock(state_->mutex);
    state_->requestsChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                     [&] { return state_->byType[type] >= count; });
}

} // namespace quillmere::devsim
