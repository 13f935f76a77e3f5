#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "protocol/device_record.h"

namespace quillmere::test {

// Messages as they travel, byte by byte, well formed or not: nothing here
// checks what it is given, so that decoders can be fed every kind of fault.
using Bytes = std::vector<std::uint8_t>;

// The parts given one after the other.
Bytes join(std::initializer_list<Bytes> parts);
Bytes textBytes(std::string_view text);

// A tag, a length byte that tells the truth, and the value.
Bytes field(std::uint8_t tag, const Bytes& value);
Bytes textField(std::uint8_t tag, std::string_view text);
Bytes macField(const MacAddress& mac);

// The magic, a header announcing `length` payload bytes, then `payload`
// whatever its size.
Bytes messageWithLength(std::uint16_t type, std::uint16_t length, const Bytes& payload);
// The same with the length that tells the truth.
Bytes message(std::uint16_t type, const Bytes& payload);

// `bytes` with its first bytes replaced by `magic`.
Bytes withMagic(Bytes bytes, std::string_view magic);
// The first `n` bytes of `bytes`, as a datagram cut short.
Bytes firstBytes(const Bytes& bytes, std::size_t n);

} // namespace quillmere::test
