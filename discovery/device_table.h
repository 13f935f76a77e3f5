#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "protocol/device_record.h"

namespace quillmere {

// The devices found so far: at most one record per MAC, in the order each MAC
// was first stored. The table owns its records and deletes a replaced one at
// once, so nobody keeps a pointer to a record past a release of tableLock().
class DeviceTable {
public:
    // Stores a copy of `record`, replacing the record with the same MAC in its
    // place. The copy is made before the table lock is taken. O(1) on
    // average: a burst of thousands of replies is stored as fast as it comes.
    // A replacement keeps the adapter the MAC was first heard on; one heard
    // on another adapter too is noted as alsoReceivedOn.
    void addOrReplace(const DeviceRecord& record);

    // The adapter (network order) the device with `mac` answered on, 0 when
    // it is not in the table or the system did not say.
    std::uint32_t adapterOf(const MacAddress& mac) const;

    // Deletes every record, then (after releasing the lock) signals the wake
    // event so that the worker runs a new discovery cycle.
    void clearAndRediscover();

    // Readable without the table lock.
    std::size_t count() const { return count_.load(); }

    // Visits the records first to last under the table lock (taken here; the
    // lock is recursive, so a caller may already hold it).
    template <typename Visit>
    void forEachRecord(Visit&& visit) const;

private:
    // The six MAC bytes as one number, mixed so that MACs that differ only in
    // their low bytes spread over the buckets.
    struct MacHash {
        std::size_t operator()(std::uint64_t mac) const;
    };

    // Records are only ever appended or replaced in place, never removed one
    // by one, so a position in records_ stays valid until the table is cleared.
    std::vector<std::unique_ptr<DeviceRecord>> records_;
    std::unordered_map<std::uint64_t, std::size_t, MacHash> positionByMac_;
    std::atomic<std::size_t> count_{0};
};

// The process-wide table; never destroyed.
DeviceTable& deviceTable();

} // namespace quillmere

#include "protocol/channel.h"

template <typename Visit>
void quillmere::DeviceTable::forEachRecord(Visit&& visit) const
{
    std::lock_guard lock(tableLock());
    for (const auto& record : records_)
        visit(static_cast<const DeviceRecord&>(*record));
}
