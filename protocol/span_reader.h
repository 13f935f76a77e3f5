#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace quillmere {

// Reads a byte sequence from front to back without ever looking past its end.
// A read that cannot be satisfied returns nullopt (or false) and does nothing:
// the position stays where it was.
class SpanReader {
public:
    explicit SpanReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // The number of bytes not yet read.
    std::size_t remaining() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }

    // Returns a span over the next `n` bytes and moves past them, if there are
    // enough bytes left. Otherwise, it returns nullopt and does nothing.
    std::optional<std::span<const std::uint8_t>> read(std::size_t n)
    {
        if (n > bytes_.size())
            return std::nullopt;
        auto taken = bytes_.first(n);
        bytes_ = bytes_.subspan(n);
        return taken;
    }

    // Returns the next byte and moves past it, if there is one left.
    // Otherwise, it returns nullopt and does nothing.
    std::optional<std::uint8_t> readU8()
    {
        auto taken = read(1);
        if (!taken)
            return std::nullopt;
        return (*taken)[0];
    }

    // Returns the next two bytes as an unsigned value sent most significant
    // byte first, if there are two left. Otherwise, returns nullopt and does
    // nothing.
    std::optional<std::uint16_t> readU16BigEndian()
    {
        auto taken = read(2);
        if (!taken)
            return std::nullopt;
        return static_cast<std::uint16_t>((*taken)[0] << 8 | (*taken)[1]);
    }

    // Moves past the next `n` bytes and returns true, if there are enough
    // left. Otherwise, it returns false and does nothing.
    bool skip(std::size_t n) { return read(n).has_value(); }

private:
    std::span<const std::uint8_t> bytes_;
};

} // namespace quillmere
