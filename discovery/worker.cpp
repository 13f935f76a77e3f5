#include "discovery/worker.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "discovery/device_table.h"
#include "discovery/discovery_schedule.h"
#include "discovery/exchange_route.h"
#include "discovery/local_adapters.h"
#include "discovery/reply_intake.h"
#include "platform/ipv4.h"
#include "protocol/channel.h"
#include "protocol/message.h"
#include "protocol/timing.h"
#include "protocol/wait_clock.h"

namespace quillmere {

namespace {

constexpr int MulticastTtl = 64;

constexpr char ErrorCaption[] = "Error";

// Whether startDiscoveryWorker got a thread going; only the UI thread touches it.
bool workerStarted = false;

std::mutex lastSendMutex;
std::atomic<std::uint16_t> fixedReplyPort{0};
// Never destroyed, as the engine's other process-wide objects: a worker may
// still be in its cycle while the process ends.
std::vector<DiscoverySend>& lastSends()
{
    static auto* sends = new std::vector<DiscoverySend>{DiscoverySend{}};
    return *sends;
}

void rememberSends(const std::vector<DiscoverySend>& sends)
{
    std::lock_guard lock(lastSendMutex);
    lastSends() = sends;
}

template <typename... Values>
std::string format(const char* pattern, Values... values)
{
    char text[160];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

// One request out of each target adapter; a send that fails on one does not
// keep it from the others. Built afresh in the message buffer each time, as
// replies are received over it. Under the table lock.
std::vector<DiscoverySend> sendDiscoveryRequests(platform::DatagramSocket& socket)
{
    MessageBuffer& buffer = messageBuffer();
    const auto request = std::span(buffer).first(buildDiscoveryRequest(buffer));
    std::vector<DiscoverySend> sends;
    for (const std::uint32_t adapter : discoveryTargets()) {
        aimRequestsAt(socket, platform::toNetworkOrder(adapter));
        DiscoverySend& send = sends.emplace_back(DiscoverySend{adapter, 0});
        if (sendToDevices(socket, request) < 0)
            send.error = platform::lastSocketError();
    }
    return sends;
}

std::string sendFailureText(const std::vector<DiscoverySend>& sends)
{
    std::string text = "Network Problem \n\nThe discovery request could not be sent";
    for (const DiscoverySend& send : sends) {
        if (send.error == 0)
            continue;
        if (sends.size() > 1)
            text += "\nthrough " + adapterText(send.adapter);
        text += format(": %s (error %d)", platform::socketErrorText(send.error).c_str(), send.error);
    }
    return text;
}

// Adapters a request went out of that have lost their link by the cycle's end.
std::vector<std::uint32_t> adaptersGone(const std::vector<DiscoverySend>& sends)
{
    std::vector<std::uint32_t> gone;
    if (sends.size() < 2)
        return gone;
    const auto carrying = localAdapters();
    for (const DiscoverySend& send : sends) {
        const bool there = std::any_of(carrying.begin(), carrying.end(),
                                       [&](const LocalAdapter& adapter) { return adapter.address == send.adapter; });
        if (send.error == 0 && !there)
            gone.push_back(send.adapter);
    }
    return gone;
}

// `named`: the adapters as they were listed when the requests went out, so
// that one gone since keeps its name.
std::string missedText(const std::vector<DiscoverySend>& sends, const std::vector<std::uint32_t>& gone,
                       const std::vector<LocalAdapter>& named)
{
    std::string text = "Network Problem \n";
    for (const DiscoverySend& send : sends)
        if (send.error != 0)
            text += "\nThe discovery request could not be sent through " + adapterText(send.adapter, named) + ": "
                    + format("%s (error %d).", platform::socketErrorText(send.error).c_str(), send.error);
    // Appended piece by piece: MinGW's GCC warns falsely (-Wrestrict) on "\n" + a string.
    for (const std::uint32_t adapter : gone) {
        text += '\n';
        text += adapterText(adapter, named);
        text += " lost its link during the search.";
    }
    return text + "\nDevices behind it may be missing; those on the other adapters are listed.";
}

// The last cycle found no device, so what waits at the start of the next came late.
std::atomic<bool> lastCycleFoundNothing{false};

void rememberCycle(bool foundNothing)
{
    lastCycleFoundNothing.store(foundNothing);
}

SetUpResult failSetUp(WorkerHost& host, SetUpResult failure, const std::string& text)
{
    host.showMessageBox(ErrorCaption, text);
    host.exitProcess(static_cast<int>(failure));
    return failure;
}

} // namespace

platform::Mutex& runLock()
{
    static auto* lock = new platform::Mutex;
    return *lock;
}

bool startDiscoveryWorker(WorkerHost& host)
{
    runLock().lock();
    try {
        std::thread(discoveryThreadMain, std::ref(host)).detach();
        workerStarted = true;
    } catch (const std::system_error&) {
        // No discovery will ever run; stopping then does nothing.
        workerStarted = false;
    }
    return workerStarted;
}

void stopDiscoveryWorker()
{
    if (!workerStarted)
        return;
    runLock().unlock();
    workerStarted = false;
}

SetUpResult setUpProtocolSocket(WorkerHost& host)
{
    if (const int error = platform::startSocketLibrary(); error != 0)
        return failSetUp(host, SetUpResult::StartUpFailed,
                         format("Network Initialization Failed \n\nWinsock DLL error code: %d", error));

    // The socket is shared with the exchanges, so it is touched only under the
    // table lock; the lock is never held across the host's dialogs, which the
    // user-interface thread may need to show while it waits for that lock.
    platform::NativeSocket descriptor = platform::NoSocket;
    {
        std::lock_guard lock(tableLock());
        platform::Socket& socket = protocolSocket();
        socket = platform::createUdpSocket();
        descriptor = socket.descriptor();
        if (socket.valid()) {
            platform::setMulticastTtl(socket, MulticastTtl);
            platform::setReceiveBufferSize(socket, ProtocolReceiveBufferBytes);
            // Without it every device still answers; only the adapter column stays empty.
            platform::reportArrivalAddress(socket);
        }
    }
    if (descriptor < 0)
        return failSetUp(host, SetUpResult::SocketFailed,
                         format("Network Problem \n\nSocket error code: %d", static_cast<int>(descriptor)));

    if (localAddressCount() > 1)
        host.runAdapterChoice();

    const auto adapter = discoveryAdapter();
    const std::uint16_t port = replyPort();
    if (!adapter && port == 0)
        return SetUpResult::Ready;

    bool bound = false;
    bool interfaceSet = false;
    int error = 0;
    {
        std::lock_guard lock(tableLock());
        platform::Socket& socket = protocolSocket();
        // Without an adapter, the fixed port on every address.
        bound = platform::bindTo(socket, adapter.value_or(0), port) == 0;
        interfaceSet = bound && (!adapter || platform::setMulticastInterface(socket, *adapter) == 0);
        error = platform::lastSocketError();
    }
    if (!bound) {
        host.showMessageBox(ErrorCaption, format("Network Failure.\n(Binding socket failed! Error: %d)", error));
        {
            std::lock_guard lock(tableLock());
            protocolSocket().close();
        }
        host.exitProcess(static_cast<int>(SetUpResult::BindFailed));
        return SetUpResult::BindFailed;
    }
    if (!interfaceSet)
        return failSetUp(host, SetUpResult::MulticastInterfaceFailed,
                         format("Network Problem \n(setsockopt-if failure:  Error code: %d)\n", error));
    return SetUpResult::Ready;
}

int discoveryThreadMain(WorkerHost& host)
{
    wakeEvent();
    if (const SetUpResult result = setUpProtocolSocket(host); result != SetUpResult::Ready)
        return static_cast<int>(result);

    for (;;) {
        if (runLock().try_lock()) {
            runLock().unlock();
            break;
        }
        wakeEvent().wait();
        runDiscoveryCycle(protocolDatagrams(), host);
        host.postFinishedDiscovery();
    }
    return 0;
}

void setReplyPort(std::uint16_t port)
{
    fixedReplyPort.store(port);
}

std::uint16_t replyPort()
{
    return fixedReplyPort.load();
}

std::vector<DiscoverySend> lastDiscoverySends()
{
    std::lock_guard lock(lastSendMutex);
    return lastSends();
}

void forgetLastCycle()
{
    rememberCycle(false);
}

DiscoverySend lastDiscoverySend()
{
    std::lock_guard lock(lastSendMutex);
    return lastSends().front();
}

CycleResult runDiscoveryCycle(platform::DatagramSocket& socket, WorkerHost& host,
                              const std::optional<MacAddress>& sought)
{
    std::unique_lock lock(tableLock());
    WaitClock clock;
    const auto limit = timing().cycleLimit;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Only a search of every adapter can miss one of them and must name it
    // as it was listed; with one, nothing else is listed per cycle.
    const std::vector<LocalAdapter> adaptersAtStart =
        allAdaptersChosen() ? localAdapters() : std::vector<LocalAdapter>{};
    ReplyIntake intake(host);
    CycleResult result;

    // What waits now came after the last cycle ended; after one that found
    // nothing it is the answer that cycle did not wait long enough for.
    if (lastCycleFoundNothing.load()) {
        intake.takeWaiting(socket, deadline);
        result.lateReplies = intake.stored();
    }
    DiscoverySchedule schedule(timing().quietWait * (result.lateReplies > 0 ? LateRepliesWaitFactor : 1));
    const auto seek = [&] { schedule.setSeeking(sought && !deviceTable().recordFor(*sought)); };
    seek();
    std::size_t known = deviceTable().count();
    std::vector<DiscoverySend> sends;
    bool anyWentOut = false;
    for (;;) {
        const auto now = clock.elapsed();
        if (now >= limit) {
            result.ending = CycleResult::Ending::LimitReached;
            break;
        }
        const auto due = schedule.nextRequest();
        if (due && *due <= now) {
            // The sends the hint and the boxes tell of: those of the first
            // request that went out anywhere. One refused on the way (a
            // firewall that drops it says EPERM) may go out on a repeat; a
            // repeat that fails after one went out (a cable pulled
            // meanwhile) leaves what that one found.
            std::vector<DiscoverySend> made = sendDiscoveryRequests(socket);
            const bool wentOut =
                std::any_of(made.begin(), made.end(), [](const DiscoverySend& send) { return send.error == 0; });
            schedule.requestSent(now, wentOut);
            if (sends.empty() || (wentOut && !anyWentOut)) {
                sends = std::move(made);
                rememberSends(sends);
            }
            anyWentOut = anyWentOut || wentOut;
            continue;
        }
        if (now >= schedule.quietEnd())
            break;
        const auto until = due ? std::min(*due, schedule.quietEnd()) : schedule.quietEnd();
        const auto wait = std::min(until, limit) - now;
        // Until a request has gone out there is nothing to wait for on the
        // socket, which may be what refused it.
        const int ready = anyWentOut ? socket.waitReadable(wait) : (std::this_thread::sleep_for(wait), 0);
        if (ready == 0) {
            clock.timedOut(now, wait);
            continue;
        }
        if (ready < 0) {
            // Released before the box: the user-interface thread that shows it
            // may itself be waiting for the table lock.
            lock.unlock();
            host.showMessageBox("", format("Network Problem \n\nSelect error code: %d", ready));
            result.ending = CycleResult::Ending::WaitFailed;
            break;
        }
        const std::size_t answered = intake.answers();
        intake.takeWaiting(socket, deadline);
        const std::size_t newDevices = deviceTable().count() - known;
        schedule.heard(clock.elapsed(), newDevices, intake.answers() - answered - newDevices);
        if (newDevices > 0) {
            known += newDevices;
            seek();
        }
    }
    result.requests = schedule.requests();
    result.received = intake.received();
    result.stored = intake.stored();
    rememberCycle(result.stored == 0);
    if (!anyWentOut && result.ending != CycleResult::Ending::WaitFailed) {
        // Nothing went out, so nothing could answer; released before the
        // box as above.
        lock.unlock();
        host.showMessageBox("", sendFailureText(sends));
        result.ending = CycleResult::Ending::SendFailed;
        return result;
    }
    if (result.failed())
        return result;

    const std::vector<std::uint32_t> gone = adaptersGone(sends);
    for (const DiscoverySend& send : sends)
        if (send.error != 0)
            result.adaptersMissed.push_back(send.adapter);
    result.adaptersMissed.insert(result.adaptersMissed.end(), gone.begin(), gone.end());
    if (!result.adaptersMissed.empty()) {
        lock.unlock();
        host.showMessageBox("", missedText(sends, gone, adaptersAtStart));
    }
    return result;
}

} // namespace quillmere
