#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "protocol/device_record.h"

namespace quillmere {

inline constexpr char DiscoveryGroup[] = "224.0.5.128";
inline constexpr std::uint16_t DiscoveryPort = 2362;
inline constexpr std::array<std::uint8_t, 4> Magic = {'T', 'A', 'R', 'Q'};

inline constexpr std::size_t HeaderSize = 8;
inline constexpr std::size_t MessageBufferSize = 1456;
inline constexpr std::size_t MaxPayloadSize = MessageBufferSize - HeaderSize;

// The device password a request carries when the user has entered none; the
// "DefaultPassword" setting overrides it.
inline constexpr std::string_view ShippedDefaultPassword = "qhzt";

// The password's length travels in one byte; we send at most this many.
inline constexpr std::size_t MaxPasswordLength = 127;

// A refusing device's message: 255 characters and the terminator.
inline constexpr std::size_t DeviceMessageSize = 256;
using DeviceMessage = std::array<char, DeviceMessageSize>;

using MessageBuffer = std::array<std::uint8_t, MessageBufferSize>;

enum MessageType : std::uint16_t {
    DiscoveryRequest = 1,
    DiscoveryReply = 2,
    NetConfigRequest = 3,
    NetConfigReply = 4,
    RebootRequest = 5,
    RebootReply = 6,
};

// The header at the start of every message; type and length travel most
// significant byte first.
struct MessageHeader {
    std::array<std::uint8_t, 4> magic;
    std::uint16_t type;
    std::uint16_t length;
};

// A configuration reply's TagResultFlag: the request was carried out, or
// refused for its password. Any other value is a bad reply.
inline constexpr std::uint8_t ResultFlagAccepted = 0x00;
inline constexpr std::uint8_t ResultFlagRefused = 0xFF;

// Devices serve their own web page on this TCP port.
inline constexpr std::uint16_t WebPort = 80;

// Reply field tags. Every tag but TagPad is followed by a length byte.
enum Tag : std::uint8_t {
    TagPad = 0,
    TagMac = 1,
    TagIpAddress = 2,
    TagSubnetMask = 3,
    TagName = 4,
    TagAuxText = 5,
    TagProductCode = 6,
    TagAuxCode = 7,
    TagIgnoredText = 8,
    TagDeviceMessage = 9,
    TagResultFlag = 10,
    TagGateway = 11,
    TagProductText = 13,
};

// Writes the header of a message of `type` with `length` payload bytes.
void writeHeader(std::span<std::uint8_t, HeaderSize> out, std::uint16_t type, std::uint16_t length);

// Reads the header at the start of `message`; none when fewer than HeaderSize
// bytes are given or the first four are not the magic.
std::optional<MessageHeader> readHeader(std::span<const std::uint8_t> message);

// The all-devices MAC a DiscoveryRequest carries.
inline constexpr MacAddress AllDevices = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// What a NetConfigRequest gives a device, and which device; addresses in
// network byte order, in the order they are sent.
struct NetConfigSettings {
    std::uint32_t ipAddress;
    std::uint32_t subnetMask;
    std::uint32_t gateway;
    MacAddress mac;
};

// Builders write one whole request at the start of `buffer` and return its
// size in bytes (8 + length). They return 0 and write nothing when the
// request would not fit or the password is longer than MaxPasswordLength.
std::size_t buildDiscoveryRequest(std::span<std::uint8_t> buffer);
std::size_t buildNetConfigRequest(std::span<std::uint8_t> buffer, const NetConfigSettings& settings,
                                  std::string_view password);
std::size_t buildRebootRequest(std::span<std::uint8_t> buffer, const MacAddress& mac, std::string_view password);

} // namespace quillmere
