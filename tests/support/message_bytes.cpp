/*
 * Builds protocol messages from small byte vectors: the field helpers lay out tag, length and
 * value, the message helpers put magic, type and length before a payload, and the last two alter
 * finished bytes.
 */
#include "tests/support/message_bytes.h"

#include <algorithm>

#include "protocol/message.h"

namespace quillmere::test {

Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes joined;
    for (const auto& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

Bytes textBytes(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

Bytes field(std::uint8_t tag, const Bytes& value)
{
    // Tag 3 with the value AA BB becomes 03 02 AA BB.
    return join({{tag, static_cast<std::uint8_t>(value.size())}, value});
}

Bytes textField(std::uint8_t tag, std::string_view text)
{
    return field(tag, textBytes(text));
}

Bytes macField(const MacAddress& mac)
{
    return field(TagMac, Bytes(mac.begin(), mac.end()));
}

Bytes messageWithLength(std::uint16_t type, std::uint16_t length, const Bytes& payload)
{
    Bytes header(Magic.begin(), Magic.end());
    for (std::uint16_t word : {type, length}) {
        // High byte first: 0x0102 goes out as 01 02.
        header.push_back(static_cast<std::uint8_t>(word >> 8));
        header.push_back(static_cast<std::uint8_t>(word & 0xFF));
    }
    return join({header, payload});
}

Bytes message(std::uint16_t type, const Bytes& payload)
{
    return messageWithLength(type, static_cast<std::uint16_t>(payload.size()), payload);
}

Bytes withMagic(Bytes bytes, std::string_view magic)
{
    // Overwrites in place and never grows the message: bytes shorter than the magic take only the
    // part that fits.
    std::copy_n(magic.begin(), std::min(magic.size(), bytes.size()), bytes.begin());
    return bytes;
}

Bytes firstBytes(const Bytes& bytes, std::size_t n)
{
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(n, bytes.size())));
}

} // namespace quillmere::test
