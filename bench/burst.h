#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

namespace quillmere::bench {

// One DiscoveryRequest answered by `devices` simulated devices at once.
struct BurstFigures {
    int devices = 0;
    std::size_t stored = 0;                 // records in the table after the cycle
    std::chrono::milliseconds cycle{0};     // from the request to the end of the quiet wait
    long kernelDrops = 0;                   // datagrams the kernel dropped for a full receive buffer
    int receiveBuffer = 0;                  // the protocol socket's SO_RCVBUF as the kernel reports it
};

// Sets the protocol socket up as the worker does (then, when given, sets its
// receive buffer to `receiveBuffer` bytes), starts the simulated devices and
// runs one discovery cycle. Only inside a private network namespace.
std::optional<BurstFigures> measureBurst(int devices, std::optional<int> receiveBuffer = std::nullopt);

} // namespace quillmere::bench
