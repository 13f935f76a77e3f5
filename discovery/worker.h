#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "discovery/wake_event.h"
#include "discovery/worker_host.h"
#include "platform/datagram_socket.h"
#include "platform/sync.h"
#include "protocol/mac_address.h"

namespace quillmere {

// What the set-up asks for the protocol socket's receive buffer. Every device
// answers a DiscoveryRequest at once; the kernel's default buffer holds only
// a few hundred such replies and drops the rest. The kernel grants at most
// what its net.core.rmem_max allows to a process without privileges.
inline constexpr int ProtocolReceiveBufferBytes = 4 << 20;

// The run lock: held by the user-interface thread from start to stop; the
// worker keeps running while it cannot take it.
platform::Mutex& runLock();

// User-interface thread. Takes the run lock and starts the worker thread,
// which talks to `host` (it must outlive the process's last cycle). False
// when the system gave no thread: no discovery will run.
bool startDiscoveryWorker(WorkerHost& host);

// User-interface thread. Releases the run lock and forgets the worker without
// waiting for it.
void stopDiscoveryWorker();

// How the protocol socket's set-up ended. Every value but Ready is fatal: the
// host has shown its box and been asked to end the process, with the value as
// the exit code.
enum class SetUpResult : int {
    Ready = 0,
    StartUpFailed = -1,
    SocketFailed = -2,
    BindFailed = -4,
    MulticastInterfaceFailed = -5,
};

// The worker's set-up of the protocol socket: starts the socket library,
// creates the socket, sets its multicast TTL, runs the host's adapter choice
// when the host has more than one address, and binds to discoveryAdapter()
// when one is set.
SetUpResult setUpProtocolSocket(WorkerHost& host);

// The worker thread's body: socket set-up, adapter choice, then one cycle per
// wake-up until the run lock can be taken. Returns 0 when it leaves normally,
// or the fatal exit code it asked the host to end the process with.
int discoveryThreadMain(WorkerHost& host);

// How a cycle's request went out of one adapter, for telling the user why
// nothing answered.
struct DiscoverySend {
    std::uint32_t adapter = 0; // host order; 0: none, the system's default
    int error = 0;             // the send's error; 0 when it went out
};

// What a discovery cycle did.
struct CycleResult {
    enum class Ending {
        Quiet,        // a quiet wait passed without a datagram
        LimitReached, // timing().cycleLimit passed before a quiet wait did
        SendFailed,   // the request went out of no adapter; shown in a box
        WaitFailed,   // waiting for datagrams failed; shown in a box, so the list may lack devices
    };
    Ending ending = Ending::Quiet;
    std::size_t received = 0; // datagrams taken from the socket
    std::size_t stored = 0;   // the DiscoveryReplies among them that changed the table, each announced
    std::size_t requests = 0; // times the DiscoveryRequest went out, repeats included
    // Replies found waiting when the cycle began, after one that found
    // nothing: they came after that cycle had ended, so the link is slower
    // than the quiet wait. Stored like any other; this cycle waited longer.
    std::size_t lateReplies = 0;
    // Adapters (host order) whose request could not be sent while others'
    // went out, or that lost their link during the cycle: their devices may
    // be missing. Shown in a box after the cycle.
    std::vector<std::uint32_t> adaptersMissed;

    bool failed() const { return ending == Ending::SendFailed || ending == Ending::WaitFailed; }
};

// One discovery cycle over `socket`, holding the table lock throughout but
// for its boxes. It sends its request out of each of discoveryTargets() and
// repeats it as DiscoverySchedule says (longer while `sought` has not
// answered), and ends a quiet wait after the last device new to it, or at
// the latest timing().cycleLimit after its first request. A first request
// that fails on every adapter, or a wait that fails, is shown in a box and
// ends the cycle.
CycleResult runDiscoveryCycle(platform::DatagramSocket& socket, WorkerHost& host,
                              const std::optional<MacAddress>& sought = std::nullopt);

// The local port the protocol socket is bound to by setUpProtocolSocket, so
// that a firewall can let in only the devices' replies to it; 0 (the
// default): one the system picks. Set before the set-up.
void setReplyPort(std::uint16_t port);
std::uint16_t replyPort();

// The last cycle's sends, one per adapter it went to, in order.
std::vector<DiscoverySend> lastDiscoverySends();
// The first of them (with one adapter, the only one).
DiscoverySend lastDiscoverySend();

// As a fresh process: no last cycle, so nothing waiting counts as late.
void forgetLastCycle();

} // namespace quillmere
