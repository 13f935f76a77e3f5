#include "protocol/exchanges.h"

#include <algorithm>
#include <chrono>
#include <mutex>

#include "protocol/channel.h"
#include "protocol/decode.h"
#include "protocol/device_record.h"
#include "protocol/timing.h"

namespace quillmere {

namespace {

using Clock = std::chrono::steady_clock;

// More than a full receive queue holds; only a sender that refills the queue
// as fast as it is emptied reaches it, and what it sends after the request
// is passed over below.
constexpr std::size_t MostDroppedBeforeSend = 65536;

// Sends the request of `size` bytes that lies in the message buffer and waits
// for the reply of `replyType` to it. Whatever was waiting before the send
// cannot answer it (a duplicated refusal, a late reply to an earlier
// exchange, a stray success) and is dropped unread. Anything else that arrives
// meanwhile (another device's reply, a DiscoveryReply) is passed over within
// the same limit, counted from the send.
ExchangeResult exchange(platform::DatagramSocket& socket, std::size_t size, MessageType replyType, const MacAddress& mac,
                        DeviceMessage* deviceMessage)
{
    MessageBuffer& buffer = messageBuffer();
    socket.discardWaiting(MostDroppedBeforeSend);
    // A request that cannot leave (no route, no adapter) can get no reply.
    if (sendToDevices(socket, std::span(buffer).first(size)) < 0)
        return ResultNetworkFailure;
    const auto deadline = Clock::now() + timing().replyWait;

    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        const int ready = socket.waitReadable(std::max(left, std::chrono::milliseconds(0)));
        if (ready < 0)
            return ResultNetworkFailure;
        if (ready == 0)
            return ResultNoReply;

        const long received = socket.receive(buffer);
        if (received < 0)
            return ResultNetworkFailure;
        const auto reply = std::span<const std::uint8_t>(buffer).first(static_cast<std::size_t>(received));
        const auto replyFrom = replyMac(reply);
        if (messageType(reply) == replyType && (!replyFrom || *replyFrom == mac)) {
            DeviceRecord scratch{};
            return decodeMessage(reply, scratch, deviceMessage);
        }
        // Datagrams that keep coming must not stretch the wait past its limit.
        if (Clock::now() >= deadline)
            return ResultNoReply;
    }
}

} // namespace

ExchangeResult setNetworkConfig(const NetConfigSettings& settings, const std::optional<std::string>& password,
                                std::string_view defaultPassword, DeviceMessage* deviceMessage,
                                bool rebootAfterwards)
{
    std::lock_guard lock(tableLock());
    const std::string_view used = password ? std::string_view(*password) : defaultPassword;
    platform::DatagramSocket& socket = protocolDatagrams();
    if (!socket.valid())
        return ResultNetworkFailure;

    // Refuses a password longer than MaxPasswordLength: nothing is sent.
    const std::size_t size = buildNetConfigRequest(messageBuffer(), settings, used);
    if (size == 0)
        return ResultNetworkFailure;

    const ExchangeResult result = exchange(socket, size, NetConfigReply, settings.mac, deviceMessage);
    if (result != ResultOk || !rebootAfterwards)
        return result;
    return rebootDevice(socket, settings.mac, used, deviceMessage);
}

ExchangeResult rebootDevice(platform::DatagramSocket& socket, const MacAddress& mac, std::string_view password,
                            DeviceMessage* deviceMessage)
{
    std::lock_guard lock(tableLock());
    if (!socket.valid())
        return ResultNetworkFailure;
    const std::size_t size = buildRebootRequest(messageBuffer(), mac, password);
    if (size == 0)
        return ResultNetworkFailure;
    return exchange(socket, size, RebootReply, mac, deviceMessage);
}

} // namespace quillmere
