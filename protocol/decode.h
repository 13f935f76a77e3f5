#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "protocol/device_record.h"
#include "protocol/device_view.h"
#include "protocol/exchange_result.h"
#include "protocol/message.h"

namespace quillmere {

// Decodes one received message: `message` holds exactly the bytes received
// (at most MessageBufferSize of them are looked at). Fills `record` for a
// DiscoveryReply, sets only its messageType for a NetConfigReply or a
// RebootReply, and leaves it alone otherwise. `deviceMessage` (may be null)
// is written only for ResultRefused with a TagDeviceMessage. Never reads past
// the bytes given, past 8 + length, or past the message buffer's size.
ExchangeResult decodeMessage(std::span<const std::uint8_t> message, DeviceRecord& record, DeviceMessage* deviceMessage);

// The device of a DiscoveryReply, its texts pointing into `message`; none for
// any other message. Read by the same rules as decodeMessage, which fills a
// record from this same view: a reply cut short gives what it has.
std::optional<DeviceView> decodeDiscoveryReply(std::span<const std::uint8_t> message);

// The message's type when it starts with the magic and a whole header.
std::optional<std::uint16_t> messageType(std::span<const std::uint8_t> message);

// The MAC of the last TagMac of a reply, read by the same rules as
// decodeMessage; none when the reply has none.
std::optional<MacAddress> replyMac(std::span<const std::uint8_t> message);

} // namespace quillmere
