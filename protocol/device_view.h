#pragma once

#include <cstdint>
#include <string_view>

#include "protocol/device_record.h"

namespace quillmere {

// One device's fields as a DiscoveryReply gave them, by the same rules as a
// DeviceRecord (codes judged, "(none)" for a missing name, each text cut at
// its first NUL and at TextFieldSize - 1 bytes), with the texts borrowed from
// whoever holds them: the received message or the device table. Valid only as
// long as that storage is; copy it into a record to keep it.
struct DeviceView {
    MacAddress mac{};             // wire order
    std::int8_t productCode = 0;  // 0..16, or negative
    std::uint8_t auxCode = 0;     // 0..127
    std::uint32_t ipAddress = 0;  // network byte order; 0 = no address yet
    std::uint32_t subnetMask = 0; // network byte order
    std::uint32_t gateway = 0;    // network byte order
    std::string_view name;
    std::string_view auxText;
    std::string_view productText;
    // Not from the reply: the local address (network byte order) of the
    // adapter the reply came in on, 0 when unknown, and of another adapter the
    // same MAC answered on, 0 when none.
    std::uint32_t receivedOn = 0;
    std::uint32_t alsoReceivedOn = 0;
};

// The view of a record that was filled from a DiscoveryReply; its texts point
// into `record`.
DeviceView viewOf(const DeviceRecord& record);

// A record filled from the view, as the decoder fills one from its reply.
DeviceRecord recordOf(const DeviceView& device);

// Writes the fields of `record` that a reply gives from the view: the marker,
// messageType DiscoveryReply, the texts with NUL to their fields' ends; not
// the reserved byte, nor the adapters, which are no part of a reply.
void fillRecord(DeviceRecord& record, const DeviceView& device);

} // namespace quillmere
