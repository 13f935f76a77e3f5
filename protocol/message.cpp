/*
 * Builds the three requests in a caller's buffer, and writes and reads the header that starts
 * every message. Each builder works out its payload length first; startRequest checks the room for
 * it and writes the header, and the RequestWriter it returns appends the payload without further
 * checks. The fields a builder appends must therefore add up to exactly the length it announced,
 * or the header is wrong and the room check no longer holds.
 */
#include "protocol/message.h"

#include <algorithm>
#include <cstring>

#include "protocol/span_reader.h"

namespace quillmere {
namespace {

constexpr std::size_t DiscoveryRequestLength = 6;
// Address, mask, gateway, MAC and the password's length byte.
constexpr std::size_t NetConfigFixedLength = 4 + 4 + 4 + 6 + 1;
// MAC and the password's length byte.
constexpr std::size_t RebootFixedLength = 6 + 1;

// Appends to a buffer whose room the caller has checked beforehand.
class RequestWriter {
public:
    RequestWriter(std::span<std::uint8_t> out, std::size_t at) : out_(out), at_(at) {}

    void bytes(std::span<const std::uint8_t> value)
    {
        std::copy(value.begin(), value.end(), out_.begin() + static_cast<std::ptrdiff_t>(at_));
        at_ += value.size();
    }
    // Moves the position on by one, so the order of calls is the order on the wire.
    void byte(std::uint8_t value) { out_[at_++] = value; }
    // A 32-bit value already in network byte order goes out as it lies in memory.
    void networkOrderWord(std::uint32_t value)
    {
        std::uint8_t raw[4];
        std::memcpy(raw, &value, sizeof raw);
        bytes(raw);
    }
    void password(std::string_view text)
    {
        // The length byte goes first and no terminator follows. The cast loses nothing because the
        // builders refuse more than 127 characters before they get here.
        byte(static_cast<std::uint8_t>(text.size()));
        for (char c : text)
            byte(static_cast<std::uint8_t>(c));
    }
    // Counts the header too, since startRequest sets the position to HeaderSize at the beginning.
    std::size_t size() const { return at_; }

private:
    std::span<std::uint8_t> out_;
    std::size_t at_;
};

// Checks the room for a request of `length` payload bytes and writes its header;
// none when it would not fit, and then nothing is written.
std::optional<RequestWriter> startRequest(std::span<std::uint8_t> buffer, MessageType type, std::size_t length)
{
    // Testing the length against MaxPayloadSize (1448) first also keeps the cast to 16 bits below
    // exact.
    if (length > MaxPayloadSize || buffer.size() < HeaderSize + length)
        return std::nullopt;
    writeHeader(buffer.first<HeaderSize>(), type, static_cast<std::uint16_t>(length));
    return RequestWriter(buffer, HeaderSize);
}

} // namespace

void writeHeader(std::span<std::uint8_t, HeaderSize> out, std::uint16_t type, std::uint16_t length)
{
    std::copy(Magic.begin(), Magic.end(), out.begin());
    // Shifting gives the same byte order on any host: a length of 23 goes out as 0x00, 0x17.
    out[4] = static_cast<std::uint8_t>(type >> 8);
    out[5] = static_cast<std::uint8_t>(type & 0xFF);
    out[6] = static_cast<std::uint8_t>(length >> 8);
    out[7] = static_cast<std::uint8_t>(length & 0xFF);
}

std::optional<MessageHeader> readHeader(std::span<const std::uint8_t> message)
{
    // Type and length are taken in wire order, right after the magic. The length is returned as
    // the sender stated it, not compared with the bytes present.
    SpanReader reader(message);
    MessageHeader header{};
    auto magic = reader.read(Magic.size());
    if (!magic || !std::equal(magic->begin(), magic->end(), Magic.begin()))
        return std::nullopt;
    auto type = reader.readU16BigEndian();
    auto length = reader.readU16BigEndian();
    if (!type || !length)
        return std::nullopt;
    std::copy(magic->begin(), magic->end(), header.magic.begin());
    header.type = *type;
    header.length = *length;
    return header;
}

std::size_t buildDiscoveryRequest(std::span<std::uint8_t> buffer)
{
    auto writer = startRequest(buffer, DiscoveryRequest, DiscoveryRequestLength);
    if (!writer)
        return 0;
    writer->bytes(AllDevices);
    return writer->size();
}

std::size_t buildNetConfigRequest(std::span<std::uint8_t> buffer, const NetConfigSettings& settings,
                                  std::string_view password)
{
    // Refused before startRequest, so the buffer stays untouched. The exchanges test the same
    // limit themselves beforehand, because they report a 0 from here as ResultNetworkFailure.
    if (password.size() > MaxPasswordLength)
        return 0;
    // A four-character password gives 19 + 4 = 23 payload bytes, 31 with the header.
    auto writer = startRequest(buffer, NetConfigRequest, NetConfigFixedLength + password.size());
    if (!writer)
        return 0;
    writer->networkOrderWord(settings.ipAddress);
    writer->networkOrderWord(settings.subnetMask);
    writer->networkOrderWord(settings.gateway);
    writer->bytes(settings.mac);
    writer->password(password);
    return writer->size();
}

std::size_t buildRebootRequest(std::span<std::uint8_t> buffer, const MacAddress& mac, std::string_view password)
{
    if (password.size() > MaxPasswordLength)
        return 0;
    // The same password here gives 7 + 4 = 11 payload bytes, 19 in all.
    auto writer = startRequest(buffer, RebootRequest, RebootFixedLength + password.size());
    if (!writer)
        return 0;
    writer->bytes(mac);
    writer->password(password);
    return writer->size();
}

} // namespace quillmere
