#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace quillmere {

// Storage of the device table's texts: each record's texts in one block whose
// size is a power of two, carved from large chunks that never move. A block
// given back is reused by the next one of its size, so records replaced over
// and over do not grow the store; a chunk is a single allocation, so storing
// texts never copies or pauses for long. Guarded by the table lock, as the
// table is.
class TextStore {
public:
    // Where a block lies: its chunk and its offset in it, in one number.
    using Handle = std::uint32_t;
    struct Block {
        Handle handle = 0;
        std::uint8_t sizeClass = 0; // the block holds capacity(sizeClass) bytes
    };

    // The largest block; every record's three texts fit in it.
    static constexpr std::size_t LargestBlock = 1024;

    static constexpr std::size_t capacity(std::uint8_t sizeClass) { return SmallestBlock << sizeClass; }

    // A block of at least `size` (at most LargestBlock) bytes, its content unset.
    Block allocate(std::size_t size);
    void release(Block block);

    char* data(Handle handle);
    const char* data(Handle handle) const;

    // Gives every chunk back; earlier handles are void.
    void clear();

private:
    static constexpr std::size_t SmallestBlock = 16;
    static constexpr std::size_t ClassCount = 7; // 16 .. 1024 bytes
    static constexpr unsigned ChunkBits = 16;
    static constexpr std::size_t ChunkSize = std::size_t{1} << ChunkBits;

    std::vector<std::unique_ptr<char[]>> chunks_;
    std::size_t usedInLast_ = ChunkSize; // none yet: the first block opens a chunk
    std::array<std::vector<Handle>, ClassCount> free_;
};

} // namespace quillmere
