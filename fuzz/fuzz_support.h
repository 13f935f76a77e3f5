#pragma once

// What every fuzzer here needs: a trap for a broken promise, and the input as
// a buffer of exactly its size, so that AddressSanitizer catches a read past it.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

namespace quillmere::fuzz {

inline void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

class ExactInput {
public:
    ExactInput(const std::uint8_t* data, std::size_t size) : bytes_(std::make_unique<std::uint8_t[]>(size)), size_(size)
    {
        if (size > 0)
            std::memcpy(bytes_.get(), data, size);
    }
    std::span<const std::uint8_t> bytes() const { return {bytes_.get(), size_}; }

private:
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::size_t size_;
};

} // namespace quillmere::fuzz
