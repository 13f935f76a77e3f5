#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

namespace quillmere::test {

// One DiscoveryRequest answered by `devices` simulated devices at once.
struct BurstFigures {
    int devices = 0;
    std::size_t stored = 0;             // records in the table after the cycle
    std::chrono::milliseconds cycle{0}; // from the request to the end of the quiet wait
    long kernelDrops = 0;               // datagrams the kernel dropped for a full receive buffer
    int receiveBuffer = 0;              // the protocol socket's SO_RCVBUF as the kernel reports it
};

// Runs the calling thread, and the threads it starts from now on (the
// simulated devices'), ahead of every ordinary process, so that what is
// measured is the engine and not the load of the machine it shares. Needs
// root; false when refused.
bool runAheadOfOrdinaryProcesses();

// Sets the protocol socket up as the worker does, on a host whose
// net.core.rmem_max is `rmemMax` when given (emulated, see
// platform::seam::limitReceiveBuffer), starts the simulated devices and runs
// one discovery cycle. With `floodMs`, the first device re-sends its reply
// without pause for that long. Only inside a private network namespace.
std::optional<BurstFigures> measureBurst(int devices, std::optional<int> rmemMax = std::nullopt, int floodMs = 0);

} // namespace quillmere::test
