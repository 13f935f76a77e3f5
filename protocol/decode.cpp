#include "protocol/decode.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "protocol/span_reader.h"

namespace quillmere {
namespace {

// What follows the tag of an address: a length byte, not looked at, and four bytes.
constexpr std::size_t AddressFieldRest = 5;

constexpr std::uint8_t NoAuxCode = 0xFF;
constexpr std::uint8_t NoResultFlag = 0xFE;
constexpr std::int8_t HighestProductCode = 16;
constexpr std::uint8_t HighestAuxCode = 127;
constexpr std::string_view NoName = "(none)";

// The fields of one reply as read, before they are judged by the message type.
// Texts are views into the message, already cut at their first NUL, so that no
// copy is needed until one goes into a record.
struct ReplyFields {
    std::optional<MacAddress> mac;
    std::uint32_t ipAddress = 0;
    std::uint32_t subnetMask = 0;
    std::uint32_t gateway = 0;
    std::optional<std::span<const std::uint8_t>> name;
    std::optional<std::span<const std::uint8_t>> auxText;
    std::optional<std::span<const std::uint8_t>> productText;
    std::optional<std::span<const std::uint8_t>> deviceMessage;
    std::uint8_t productCode = 0;
    std::uint8_t auxCode = NoAuxCode;
    std::uint8_t resultFlag = NoResultFlag;
    // False when reading stopped early: an unknown tag, or a field or the
    // declared payload running past the bytes there are.
    bool complete = true;
};

bool isReply(std::uint16_t type)
{
    return type == DiscoveryReply || type == NetConfigReply || type == RebootReply;
}

std::span<const std::uint8_t> upToFirstNul(std::span<const std::uint8_t> value)
{
    const void* nul = std::memchr(value.data(), 0, value.size());
    return nul == nullptr ? value
                          : value.first(static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - value.data()));
}

// Reads a length byte and that many value bytes; none when they run past the end.
std::optional<std::span<const std::uint8_t>> readLengthPrefixed(SpanReader& reader)
{
    auto length = reader.readU8();
    if (!length)
        return std::nullopt;
    return reader.read(*length);
}

// Each reader below handles the rest of one field after its tag and returns
// false when the field runs past the end, which stops the reading.

bool readAddress(SpanReader& reader, std::uint32_t& address)
{
    auto value = reader.read(AddressFieldRest);
    if (!value)
        return false;
    // Kept in network byte order, as received.
    std::memcpy(&address, value->data() + 1, sizeof address);
    return true;
}

bool readMac(SpanReader& reader, std::optional<MacAddress>& mac)
{
    auto value = readLengthPrefixed(reader);
    if (!value)
        return false;
    // A MAC of another length than six gives at most six bytes, the rest zero.
    mac.emplace();
    std::copy_n(value->begin(), std::min(value->size(), mac->size()), mac->begin());
    return true;
}

bool readText(SpanReader& reader, std::optional<std::span<const std::uint8_t>>& text)
{
    auto value = readLengthPrefixed(reader);
    if (!value)
        return false;
    text = upToFirstNul(*value);
    return true;
}

// Takes the first value byte whatever the length byte says; an empty field
// carries no value and changes nothing.
bool readOneByte(SpanReader& reader, std::uint8_t& byte)
{
    auto value = readLengthPrefixed(reader);
    if (!value)
        return false;
    if (!value->empty())
        byte = value->front();
    return true;
}

bool readField(std::uint8_t tag, SpanReader& reader, ReplyFields& fields)
{
    std::optional<std::span<const std::uint8_t>> ignored;
    switch (tag) {
    case TagMac: return readMac(reader, fields.mac);
    case TagIpAddress: return readAddress(reader, fields.ipAddress);
    case TagSubnetMask: return readAddress(reader, fields.subnetMask);
    case TagGateway: return readAddress(reader, fields.gateway);
    case TagName: return readText(reader, fields.name);
    case TagAuxText: return readText(reader, fields.auxText);
    case TagProductText: return readText(reader, fields.productText);
    case TagDeviceMessage: return readText(reader, fields.deviceMessage);
    case TagIgnoredText: return readText(reader, ignored);
    case TagProductCode: return readOneByte(reader, fields.productCode);
    case TagAuxCode: return readOneByte(reader, fields.auxCode);
    case TagResultFlag: return readOneByte(reader, fields.resultFlag);
    default:
        // Tag 12 and those above 13 end the reading.
        return false;
    }
}

void readReplyFields(std::span<const std::uint8_t> payload, std::size_t declaredLength, ReplyFields& fields)
{
    SpanReader reader(payload);
    while (!reader.empty()) {
        auto tag = *reader.readU8();
        if (tag != TagPad && !readField(tag, reader, fields)) {
            fields.complete = false;
            return;
        }
    }
    // The datagram ended before the payload its header announced.
    if (declaredLength > payload.size())
        fields.complete = false;
}

// Reads the payload of a reply, as far as it was received, into `fields`
// (filled in place: the receive path decodes every datagram of a burst);
// the reply's type, or none for anything that is not a reply.
std::optional<std::uint16_t> readReply(std::span<const std::uint8_t> message, ReplyFields& fields)
{
    auto looked = message.first(std::min(message.size(), MessageBufferSize));
    auto header = readHeader(looked);
    if (!header || !isReply(header->type))
        return std::nullopt;
    auto payload = looked.subspan(HeaderSize);
    payload = payload.first(std::min<std::size_t>(payload.size(), header->length));
    readReplyFields(payload, header->length, fields);
    return header->type;
}

std::string_view textOf(std::span<const std::uint8_t> text)
{
    return {reinterpret_cast<const char*>(text.data()), std::min(text.size(), TextFieldSize - 1)};
}

DeviceView deviceOf(const ReplyFields& fields)
{
    DeviceView device;
    device.mac = fields.mac.value_or(MacAddress{});
    auto productCode = static_cast<std::int8_t>(fields.productCode);
    device.productCode = productCode > HighestProductCode ? std::int8_t{0} : productCode;
    device.auxCode = fields.auxCode <= HighestAuxCode ? fields.auxCode : std::uint8_t{0};
    device.ipAddress = fields.ipAddress;
    device.subnetMask = fields.subnetMask;
    device.gateway = fields.gateway;
    device.name = fields.name ? textOf(*fields.name) : NoName;
    device.auxText = fields.auxText ? textOf(*fields.auxText) : std::string_view{};
    device.productText = fields.productText ? textOf(*fields.productText) : std::string_view{};
    return device;
}

ExchangeResult resultOfConfigReply(const ReplyFields& fields, DeviceMessage* deviceMessage)
{
    switch (fields.resultFlag) {
    case ResultFlagAccepted: return ResultOk;
    case ResultFlagRefused:
        if (fields.deviceMessage && deviceMessage) {
            // At most 255 characters were read, so the text and its NUL always fit.
            deviceMessage->fill('\0');
            std::copy(fields.deviceMessage->begin(), fields.deviceMessage->end(), deviceMessage->begin());
        }
        return ResultRefused;
    default: return ResultBadReply;
    }
}

} // namespace

ExchangeResult decodeMessage(std::span<const std::uint8_t> message, DeviceRecord& record, DeviceMessage* deviceMessage)
{
    ReplyFields fields;
    const auto type = readReply(message, fields);
    if (!type)
        return ResultBadReply;

    if (*type == DiscoveryReply) {
        fillRecord(record, deviceOf(fields));
        return fields.complete ? ResultOk : ResultBadReply;
    }
    // The result flag read before any stop decides a configuration reply.
    record.messageType = static_cast<std::uint8_t>(*type);
    return resultOfConfigReply(fields, deviceMessage);
}

std::optional<DeviceView> decodeDiscoveryReply(std::span<const std::uint8_t> message)
{
    ReplyFields fields;
    if (readReply(message, fields) != DiscoveryReply)
        return std::nullopt;
    return deviceOf(fields);
}

std::optional<std::uint16_t> messageType(std::span<const std::uint8_t> message)
{
    auto header = readHeader(message);
    if (!header)
        return std::nullopt;
    return header->type;
}

std::optional<MacAddress> replyMac(std::span<const std::uint8_t> message)
{
    ReplyFields fields;
    if (!readReply(message, fields))
        return std::nullopt;
    return fields.mac;
}

} // namespace quillmere
