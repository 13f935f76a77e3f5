#include "discovery/mac_index.h"

#include <new>

namespace quillmere {

namespace {

constexpr std::size_t FirstCapacity = 1024;
// Old slots moved over per insert: growth comes again once the index has
// doubled, that is after capacity / 4 inserts, by when all capacity / 2 old
// slots must be moved; four per insert leaves room to spare.
constexpr std::size_t MovedPerInsert = 4;

} // namespace

std::uint32_t MacIndex::hashOf(const MacAddress& mac)
{
    std::uint64_t key = 0;
    for (const std::uint8_t byte : mac)
        key = key << 8 | byte;
    // The finaliser of MurmurHash3: MACs that differ only in their low bytes
    // spread over the whole index.
    key ^= key >> 33;
    key *= 0xFF51AFD7ED558CCDull;
    key ^= key >> 33;
    key *= 0xC4CEB9FE1A85EC53ull;
    key ^= key >> 33;
    return static_cast<std::uint32_t>(key);
}

void MacIndex::place(CellArray& table, Cell slot)
{
    std::size_t i = slot.hash & table.mask;
    while (table.cells[i].positionPlusOne != 0)
        i = (i + 1) & table.mask;
    table.cells[i] = slot;
}

void MacIndex::grow()
{
    // Not reached with MovedPerInsert as it is; kept so that the index stays
    // whole whatever the pace.
    while (previous_.cells)
        moveSomeOver();
    const std::size_t capacity = current_.cells ? (current_.mask + 1) * 2 : FirstCapacity;
    // calloc: large blocks come as fresh zeroed pages, with no pass over them.
    auto* cells = static_cast<Cell*>(std::calloc(capacity, sizeof(Cell)));
    if (cells == nullptr)
        throw std::bad_alloc();
    previous_ = std::move(current_);
    current_ = CellArray{std::unique_ptr<Cell[], FreeCells>(cells), capacity - 1};
    moved_ = 0;
}

void MacIndex::moveSomeOver()
{
    const std::size_t capacity = previous_.mask + 1;
    for (std::size_t n = 0; n < MovedPerInsert && moved_ < capacity; ++n, ++moved_) {
        const Cell slot = previous_.cells[moved_];
        if (slot.positionPlusOne != 0)
            place(current_, slot);
    }
    if (moved_ == capacity)
        previous_ = CellArray{};
}

void MacIndex::insert(const MacAddress& mac, std::uint32_t position)
{
    // At most half full, so that a probe ends after a slot or two.
    if (!current_.cells || (used_ + 1) * 2 > current_.mask + 1)
        grow();
    if (previous_.cells)
        moveSomeOver();
    place(current_, Cell{position + 1, hashOf(mac)});
    ++used_;
}

void MacIndex::clear()
{
    current_ = CellArray{};
    previous_ = CellArray{};
    moved_ = 0;
    used_ = 0;
}

} // namespace quillmere
