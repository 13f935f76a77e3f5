#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

#include "protocol/mac_address.h"

namespace quillmere {

// The device table's index from MAC to a record's position: open addressing
// with linear probing. It never rehashes at once: when it grows, the new slots
// come from zeroed pages (no pass over them), and each insert that follows
// moves a few of the old slots over, so that storing a reply costs about the
// same at every table size and the receive loop never stalls. A slot holds a
// position and a hash; the MAC itself is read from the record (`macAt`).
class MacIndex {
public:
    // The position stored for `mac`; none when it is not in the index.
    template <typename MacAt>
    std::optional<std::uint32_t> find(const MacAddress& mac, const MacAt& macAt) const;

    // Adds `mac` (not in the index yet) at `position`.
    void insert(const MacAddress& mac, std::uint32_t position);

    void clear();

private:
    struct Cell {
        std::uint32_t positionPlusOne; // 0: empty
        std::uint32_t hash;
    };
    struct FreeCells {
        void operator()(Cell* cells) const { std::free(cells); }
    };
    struct CellArray {
        std::unique_ptr<Cell[], FreeCells> cells;
        std::size_t mask = 0; // capacity - 1; the capacity is a power of two
    };

    static std::uint32_t hashOf(const MacAddress& mac);
    template <typename MacAt>
    static std::optional<std::uint32_t> findIn(const CellArray& table, const MacAddress& mac, std::uint32_t hash,
                                               const MacAt& macAt);
    static void place(CellArray& table, Cell slot);
    void grow();
    void moveSomeOver();

    CellArray current_;
    CellArray previous_;    // being moved over into current_
    std::size_t moved_ = 0; // slots of previous_ moved so far
    std::size_t used_ = 0;  // entries in the index
};

template <typename MacAt>
std::optional<std::uint32_t> MacIndex::findIn(const CellArray& table, const MacAddress& mac, std::uint32_t hash,
                                              const MacAt& macAt)
{
    if (!table.cells)
        return std::nullopt;
    for (std::size_t i = hash & table.mask;; i = (i + 1) & table.mask) {
        const Cell& slot = table.cells[i];
        if (slot.positionPlusOne == 0)
            return std::nullopt;
        if (slot.hash == hash && macAt(slot.positionPlusOne - 1) == mac)
            return slot.positionPlusOne - 1;
    }
}

template <typename MacAt>
std::optional<std::uint32_t> MacIndex::find(const MacAddress& mac, const MacAt& macAt) const
{
    const std::uint32_t hash = hashOf(mac);
    if (auto found = findIn(current_, mac, hash, macAt))
        return found;
    // CellArray already moved over are still there in previous_, so it is
    // searched whole.
    return findIn(previous_, mac, hash, macAt);
}

} // namespace quillmere
