#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/datagram_socket.h"
#include "protocol/exchange_result.h"
#include "protocol/message.h"

namespace quillmere {

// Every exchange sends and receives on the socket it is given (the programs
// give protocolDatagrams(), a test its fake) and builds its request in the
// message buffer.

// Sends `settings` to the device named by settings.mac with `password`, or with
// `defaultPassword` when none is given, and waits for its NetConfigReply,
// sending it again while none has come (see timing().firstResend); on
// success and with `rebootAfterwards`, follows with rebootDevice. Holds the
// table lock throughout. `answeredAfter`, when given, receives how long after
// the first request the NetConfigReply came, for a RebootRequest the caller
// sends itself.
ExchangeResult setNetworkConfig(platform::DatagramSocket& socket, const NetConfigSettings& settings,
                                const std::optional<std::string>& password, std::string_view defaultPassword,
                                DeviceMessage* deviceMessage, bool rebootAfterwards,
                                std::chrono::milliseconds* answeredAfter = nullptr);

// Sends a RebootRequest and waits for its RebootReply, sending it again while
// none has come; `roundTrip`, how long the device took to answer just
// before, puts the first repeat off further. Called with the table lock held.
ExchangeResult rebootDevice(platform::DatagramSocket& socket, const MacAddress& mac, std::string_view password,
                            DeviceMessage* deviceMessage,
                            std::chrono::milliseconds roundTrip = std::chrono::milliseconds(0));

} // namespace quillmere
