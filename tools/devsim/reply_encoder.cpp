/*
 * Turns a simulated device's state or a request's outcome into the bytes of a reply datagram. Each
 * encoder makes its own builder, which writes the header with a zero length, appends fields as
 * tag, length byte and value in call order, and patches the length in at the end.
 */
#include "tools/devsim/reply_encoder.h"

#include <algorithm>
#include <cstring>

namespace quillmere::devsim {

namespace {

constexpr std::size_t LongestFieldValue = 255;

class ReplyBuilder {
public:
    explicit ReplyBuilder(std::uint16_t type)
    {
        bytes_.assign(Magic.begin(), Magic.end());
        put16(type);
        put16(0); // the payload length, filled in by finish()
    }

    void field(Tag tag, const std::uint8_t* value, std::size_t size)
    {
        // The length has one byte: uncut, a 300-byte text would announce 44 (300 mod 256) and a
        // reader would take the rest for further fields.
        size = std::min(size, LongestFieldValue);
        bytes_.push_back(tag);
        bytes_.push_back(static_cast<std::uint8_t>(size));
        bytes_.insert(bytes_.end(), value, value + size);
    }
    void text(Tag tag, std::string_view value)
    {
        field(tag, reinterpret_cast<const std::uint8_t*>(value.data()), value.size());
    }
    void byte(Tag tag, std::uint8_t value) { field(tag, &value, 1); }
    // An address kept in network byte order goes out as it lies in memory.
    void address(Tag tag, std::uint32_t value)
    {
        std::uint8_t raw[4];
        std::memcpy(raw, &value, sizeof raw);
        field(tag, raw, sizeof raw);
    }

    std::vector<std::uint8_t> finish()
    {
        // Counts only what follows the header, high byte first: a 300-byte payload gives 0x01,
        // 0x2C. Call it once and last, as the buffer is moved out.
        const std::size_t length = bytes_.size() - HeaderSize;
        bytes_[6] = static_cast<std::uint8_t>(length >> 8);
        bytes_[7] = static_cast<std::uint8_t>(length & 0xFF);
        return std::move(bytes_);
    }

private:
    void put16(std::uint16_t value)
    {
        bytes_.push_back(static_cast<std::uint8_t>(value >> 8));
        bytes_.push_back(static_cast<std::uint8_t>(value & 0xFF));
    }

    std::vector<std::uint8_t> bytes_;
};

} // namespace

// The result is a snapshot, so the simulator encodes again whenever a device's addresses change.
std::vector<std::uint8_t> encodeDiscoveryReply(const SimDevice& device)
{
    ReplyBuilder reply(DiscoveryReply);
    reply.field(TagMac, device.mac.data(), device.mac.size());
    reply.address(TagIpAddress, device.ipAddress);
    reply.address(TagSubnetMask, device.subnetMask);
    reply.address(TagGateway, device.gateway);
    // A name that is set but empty still goes out, as a field of length 0; only nullopt leaves it
    // out.
    if (device.name)
        reply.text(TagName, *device.name);
    // The cast keeps the low eight bits, so 256 would go out as 0.
    reply.byte(TagProductCode, static_cast<std::uint8_t>(device.productCode));
    if (!device.productText.empty())
        reply.text(TagProductText, device.productText);
    reply.byte(TagAuxCode, static_cast<std::uint8_t>(device.auxCode));
    if (!device.auxText.empty())
        reply.text(TagAuxText, device.auxText);
    return reply.finish();
}

std::vector<std::uint8_t> encodeResultReply(std::uint16_t type, const MacAddress& mac, std::uint8_t resultFlag,
                                            std::string_view deviceMessage)
{
    ReplyBuilder reply(type);
    reply.field(TagMac, mac.data(), mac.size());
    reply.byte(TagResultFlag, resultFlag);
    if (!deviceMessage.empty())
        reply.text(TagDeviceMessage, deviceMessage);
    return reply.finish();
}

} // namespace quillmere::devsim
