#include "discovery/reply_intake.h"

#include "discovery/device_table.h"
#include "protocol/decode.h"
#include "protocol/message.h"

namespace quillmere {

namespace {

// Datagrams per system call: enough to make the call's own cost vanish per
// datagram, little enough (93 KB of slots) to stay in the cache.
constexpr std::size_t BatchSize = 64;

} // namespace

ReplyIntake::ReplyIntake(WorkerHost& host) : host_(host), batch_(BatchSize, MessageBufferSize)
{
}

long ReplyIntake::takeWaiting(platform::DatagramSocket& socket, std::chrono::steady_clock::time_point deadline)
{
    long taken = 0;
    do {
        const int received = socket.receiveWaiting(batch_);
        if (received < 0)
            return taken > 0 ? taken : -1;
        for (std::size_t i = 0; i < batch_.size(); ++i) {
            // Decoded into a view of the datagram: nothing of an earlier
            // reply can stick to a later one, and no record is filled.
            auto device = decodeDiscoveryReply(batch_[i]);
            if (!device)
                continue;
            ++answers_;
            device->receivedOn = batch_.arrivedAt(i);
            // A repeated request draws the same replies again: one that
            // changes nothing is neither stored again nor announced.
            if (!deviceTable().holdsSame(*device)) {
                deviceTable().addOrReplace(*device);
                ++stored_;
                host_.postUpdateDiscovery();
            }
        }
        taken += received;
        received_ += static_cast<std::size_t>(received);
        // A full batch means more may be waiting; a sender that never stops
        // is cut off at the deadline.
        if (static_cast<std::size_t>(received) < BatchSize)
            break;
    } while (std::chrono::steady_clock::now() < deadline);
    return taken;
}

} // namespace quillmere
