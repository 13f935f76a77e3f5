#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/socket.h"
#include "protocol/message.h"

namespace quillmere::devsim {

using Datagram = std::vector<std::uint8_t>;

// The program's side of the wire, as simply as a test needs it: requests to
// the discovery group, replies gathered from the socket.
class Requester {
public:
    // `localAddress` (dotted quad): bind there and send the multicast out of it.
    explicit Requester(const char* localAddress = nullptr);

    void send(std::span<const std::uint8_t> request);
    void sendDiscovery();
    void sendNetConfig(const NetConfigSettings& settings, std::string_view password);
    void sendReboot(const MacAddress& mac, std::string_view password);

    // The next datagram within `wait`, or none.
    std::optional<Datagram> next(std::chrono::milliseconds wait);
    // Every datagram until none has come for `quiet`.
    std::vector<Datagram> collect(std::chrono::milliseconds quiet = std::chrono::milliseconds(300));

private:
    platform::Socket socket_;
};

std::uint32_t address(const char* dottedQuad);

} // namespace quillmere::devsim
