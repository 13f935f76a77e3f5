#pragma once

#include <chrono>
#include <cstddef>

#include "discovery/worker_host.h"
#include "platform/datagram_batch.h"
#include "platform/datagram_socket.h"

namespace quillmere {

// The receiving half of a discovery cycle: takes the datagrams waiting on the
// protocol socket in batches, decodes each into a fresh record, stores every
// DiscoveryReply that changes the device table and posts "UpdateDiscovery" for it. The
// work per datagram does not grow with the table, so a burst is drained
// faster than it fills the socket's receive buffer. Only under the table lock.
class ReplyIntake {
public:
    explicit ReplyIntake(WorkerHost& host);

    // Takes batches until none is waiting or `deadline` has passed. Returns
    // the number of datagrams taken, or -1 when receiving failed before any.
    long takeWaiting(platform::DatagramSocket& socket, std::chrono::steady_clock::time_point deadline);

    // Since the intake was made: the datagrams taken, the DiscoveryReplies
    // among them (stored or the same again), and the replies stored.
    std::size_t received() const { return received_; }
    std::size_t answers() const { return answers_; }
    std::size_t stored() const { return stored_; }

private:
    WorkerHost& host_;
    platform::DatagramBatch batch_;
    std::size_t received_ = 0;
    std::size_t answers_ = 0;
    std::size_t stored_ = 0;
};

} // namespace quillmere
