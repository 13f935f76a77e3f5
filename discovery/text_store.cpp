/*
 * Hands out blocks by handle: a request takes the block last released in its size class, or else
 * carves one from the last chunk, and data() turns the handle back into a pointer.
 */
#include "discovery/text_store.h"

namespace quillmere {

namespace {

constexpr TextStore::Handle OffsetMask = (TextStore::Handle{1} << 16) - 1;

} // namespace

static_assert(TextStore::LargestBlock <= OffsetMask + 1, "a block never crosses a chunk");

TextStore::Block TextStore::allocate(std::size_t size)
{
    // 100 bytes pass 16, 32 and 64 and get class 3, 128 bytes; zero gets class 0.
    std::uint8_t sizeClass = 0;
    while (capacity(sizeClass) < size)
        ++sizeClass;
    auto& reusable = free_[sizeClass];
    if (!reusable.empty()) {
        const Handle handle = reusable.back();
        reusable.pop_back();
        return {handle, sizeClass};
    }
    const std::size_t blockSize = capacity(sizeClass);
    // The end of a chunk too short for the block stays unused: at most one
    // largest block per 64 KiB.
    if (ChunkSize - usedInLast_ < blockSize) {
        chunks_.push_back(std::make_unique_for_overwrite<char[]>(ChunkSize));
        usedInLast_ = 0;
    }
    // Chunk index above, offset in the low 16 bits: offset 32 in the second chunk gives 65568.
    const auto handle = static_cast<Handle>((chunks_.size() - 1) << ChunkBits | usedInLast_);
    usedInLast_ += blockSize;
    return {handle, sizeClass};
}

void TextStore::release(Block block)
{
    free_[block.sizeClass].push_back(block.handle);
}

char* TextStore::data(Handle handle)
{
    return chunks_[handle >> ChunkBits].get() + (handle & OffsetMask);
}

const char* TextStore::data(Handle handle) const
{
    return chunks_[handle >> ChunkBits].get() + (handle & OffsetMask);
}

void TextStore::clear()
{
    chunks_.clear();
    // Counts as full, so the next allocate opens a chunk.
    usedInLast_ = ChunkSize;
    for (auto& reusable : free_)
        reusable.clear();
}

} // namespace quillmere
