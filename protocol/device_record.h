#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "protocol/mac_address.h"

namespace quillmere {

// Room for a text of a record: 254 characters and the terminator.
inline constexpr std::size_t TextFieldSize = 255;

// Everything known about one device, as its DiscoveryReply gave it. A plain
// fixed-layout value: zeroed when new (DeviceRecord record{}), copied whole.
struct DeviceRecord {
    std::array<char, 4> marker; // the protocol magic once filled from a DiscoveryReply
    std::uint8_t reserved;
    std::uint8_t messageType; // type of the message last decoded into it
    MacAddress mac;           // wire order; the record's identity
    std::int8_t productCode;  // 0..16, or negative; selects the product-name row
    std::uint8_t auxCode;     // 0..127
    std::uint32_t ipAddress;  // network byte order; 0 = no address yet
    char name[TextFieldSize];
    char auxText[TextFieldSize];
    std::uint32_t subnetMask; // network byte order
    std::uint32_t gateway;    // network byte order
    char productText[TextFieldSize];
    // Not from the reply: the local address (network byte order) of the
    // adapter the reply came in on, 0 when unknown, and of another adapter the
    // same MAC answered on, 0 when none. Exchanges with the device go out there.
    std::uint32_t receivedOn;
    std::uint32_t alsoReceivedOn;
};

static_assert(std::is_trivially_copyable_v<DeviceRecord>);
static_assert(std::is_standard_layout_v<DeviceRecord>);

} // namespace quillmere
