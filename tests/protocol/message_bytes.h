#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace quillmere::test {

using Bytes = std::vector<std::uint8_t>;

// The fields given one after the other.
inline Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes joined;
    for (const auto& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

inline Bytes textBytes(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

// A tag, a length byte that tells the truth, and the value.
inline Bytes field(std::uint8_t tag, const Bytes& value)
{
    return join({{tag, static_cast<std::uint8_t>(value.size())}, value});
}

inline Bytes textField(std::uint8_t tag, std::string_view text)
{
    return field(tag, textBytes(text));
}

// A header announcing `length` payload bytes, followed by `payload` whatever its size.
inline Bytes messageWithLength(std::uint16_t type, std::uint16_t length, const Bytes& payload)
{
    Bytes header = {'T', 'A', 'R', 'Q', static_cast<std::uint8_t>(type >> 8), static_cast<std::uint8_t>(type & 0xFF),
                    static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length & 0xFF)};
    return join({header, payload});
}

inline Bytes message(std::uint16_t type, const Bytes& payload)
{
    return messageWithLength(type, static_cast<std::uint16_t>(payload.size()), payload);
}

} // namespace quillmere::test
