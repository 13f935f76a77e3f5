#include "protocol/exchanges.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <vector>

#include "platform/socket.h"
#include "protocol/channel.h"
#include "protocol/decode.h"
#include "protocol/device_record.h"
#include "protocol/timing.h"
#include "protocol/wait_clock.h"

namespace quillmere {

namespace {

// More than a full receive queue holds; only a sender that refills the queue
// as fast as it is emptied reaches it, and what it sends after the request
// is passed over below.
constexpr std::size_t MostDroppedBeforeSend = 65536;

// What an exchange came to, and how long after its first request the reply
// came (an upper bound on the link's round trip).
struct Exchanged {
    ExchangeResult result;
    std::chrono::milliseconds answeredAfter{0};
};

// Sends the request of `size` bytes that lies in the message buffer and waits
// for the reply of `replyType` to it. Whatever was waiting before the send
// cannot answer it (a duplicated refusal, a late reply to an earlier
// exchange, a stray success) and is dropped unread. Anything else that arrives
// meanwhile (another device's reply, a DiscoveryReply) is passed over within
// the same limit, counted from the first send. A request or reply lost on the
// way must not fail the change: while no reply has come the same bytes go
// again, first after `firstResend`, then at intervals doubling from
// timing().firstResend, within the limit; a reply to any of them is matched
// alike.
Exchanged exchange(platform::DatagramSocket& socket, std::size_t size, MessageType replyType, const MacAddress& mac,
                   DeviceMessage* deviceMessage, std::chrono::milliseconds firstResend)
{
    MessageBuffer& buffer = messageBuffer();
    // Replies are received over the buffer; the repeats send this copy.
    const std::vector<std::uint8_t> request(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(size));
    socket.discardWaiting(MostDroppedBeforeSend);
    // A request refused on the way out (a firewall's drop, a full queue) may
    // leave with a repeat; only an exchange none of whose requests left is a
    // network failure (no route, no adapter), since it can get no reply.
    bool sent = sendToDevices(socket, request) >= 0;
    if (!sent && !platform::sendMayPassLater(platform::lastSocketError()))
        return {ResultNetworkFailure};
    WaitClock clock;
    const auto limit = timing().replyWait;
    // A first repeat put off does not thin out the ones after it.
    auto interval = timing().firstResend;
    auto resendAt = firstResend;

    for (;;) {
        const auto now = clock.elapsed();
        // Datagrams that keep coming must not stretch the wait past its limit.
        if (now >= limit)
            return {sent ? ResultNoReply : ResultNetworkFailure};
        if (now >= resendAt) {
            // One that cannot leave now may still have an earlier one answered.
            if (sendToDevices(socket, request) >= 0)
                sent = true;
            interval *= 2;
            resendAt += interval;
            continue;
        }
        const auto wait = std::min(resendAt, limit) - now;
        const int ready = socket.waitReadable(wait);
        if (ready < 0)
            return {ResultNetworkFailure};
        if (ready == 0) {
            clock.timedOut(now, wait);
            continue;
        }

        const long received = socket.receive(buffer);
        if (received < 0)
            return {ResultNetworkFailure};
        const auto reply = std::span<const std::uint8_t>(buffer).first(static_cast<std::size_t>(received));
        const auto replyFrom = replyMac(reply);
        if (messageType(reply) == replyType && (!replyFrom || *replyFrom == mac)) {
            DeviceRecord scratch{};
            return {decodeMessage(reply, scratch, deviceMessage), clock.elapsed()};
        }
    }
}

} // namespace

ExchangeResult setNetworkConfig(platform::DatagramSocket& socket, const NetConfigSettings& settings,
                                const std::optional<std::string>& password, std::string_view defaultPassword,
                                DeviceMessage* deviceMessage, bool rebootAfterwards,
                                std::chrono::milliseconds* answeredAfter)
{
    std::lock_guard lock(tableLock());
    const std::string_view used = password ? std::string_view(*password) : defaultPassword;
    if (!socket.valid())
        return ResultNetworkFailure;

    if (used.size() > MaxPasswordLength)
        return ResultPasswordTooLong;
    const std::size_t size = buildNetConfigRequest(messageBuffer(), settings, used);
    if (size == 0)
        return ResultNetworkFailure;

    const Exchanged configured =
        exchange(socket, size, NetConfigReply, settings.mac, deviceMessage, timing().firstResend);
    if (answeredAfter != nullptr)
        *answeredAfter = configured.answeredAfter;
    if (configured.result != ResultOk || !rebootAfterwards)
        return configured.result;
    return rebootDevice(socket, settings.mac, used, deviceMessage, configured.answeredAfter);
}

ExchangeResult rebootDevice(platform::DatagramSocket& socket, const MacAddress& mac, std::string_view password,
                            DeviceMessage* deviceMessage, std::chrono::milliseconds roundTrip)
{
    std::lock_guard lock(tableLock());
    if (!socket.valid())
        return ResultNetworkFailure;
    if (password.size() > MaxPasswordLength)
        return ResultPasswordTooLong;
    const std::size_t size = buildRebootRequest(messageBuffer(), mac, password);
    if (size == 0)
        return ResultNetworkFailure;
    // A device that took the request reboots and is deaf until it is up
    // again; a repeat that reaches it after that restarts it once more, with
    // the settings it already keeps. So the first repeat waits twice the
    // round trip seen, lest a slow reply be taken for a lost one. That round
    // trip counts from the change's first request: when a repeat of it was
    // answered, it is long, and the later repeats keep their pace.
    const auto firstResend = std::max(timing().firstResend, 2 * roundTrip);
    return exchange(socket, size, RebootReply, mac, deviceMessage, firstResend).result;
}

} // namespace quillmere
