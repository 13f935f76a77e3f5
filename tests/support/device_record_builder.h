#pragma once

#include <cstdint>
#include <string_view>

#include "protocol/device_record.h"

namespace quillmere::test {

// Builds a record as a DiscoveryReply fills it, one field at a time:
//   DeviceRecord lab = deviceRecord(7).ip("10.0.0.7").name("Lab");
// A new one carries the magic, the reply's type, the name "Device" and
// product code 1; every other field is zero until set.
class RecordBuilder {
public:
    explicit RecordBuilder(const MacAddress& mac);

    // Dotted quads; one that does not parse throws std::invalid_argument.
    RecordBuilder& ip(const char* dotted);
    RecordBuilder& subnetMask(const char* dotted);
    RecordBuilder& gateway(const char* dotted);
    // Texts are copied byte for byte, cut to what the record holds.
    RecordBuilder& name(std::string_view text);
    RecordBuilder& auxText(std::string_view text);
    RecordBuilder& productText(std::string_view text);
    RecordBuilder& productCode(int code);
    RecordBuilder& auxCode(std::uint8_t code);
    // The type of the message last decoded into it; 0 for a record never decoded.
    RecordBuilder& messageType(std::uint8_t type);

    DeviceRecord build() const { return record_; }
    operator DeviceRecord() const { return record_; }

private:
    DeviceRecord record_{};
};

// A device of MAC 00:0A:1B:00:00:<macLast>, or of `mac`.
RecordBuilder deviceRecord(std::uint8_t macLast);
RecordBuilder deviceRecord(const MacAddress& mac);

} // namespace quillmere::test
