#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

#include "discovery/mac_index.h"
#include "discovery/text_store.h"
#include "protocol/device_record.h"
#include "protocol/device_view.h"

namespace quillmere {

// At most this many devices: four times the hosts of a /16 network, more than
// any real segment holds. Past it, a flood of invented MACs would take all
// the memory there is; the first devices stay, and the table says it was cut.
inline constexpr std::size_t MaxDevices = 262144;

// The devices found so far: at most one per MAC, in the order each MAC was
// first stored. Each is kept compact, its texts with their lengths in the
// table's own text store; a replaced device's old content is gone at once,
// so nobody keeps a view of the table past a release of tableLock().
class DeviceTable {
public:
    // Stores the device, replacing the one with the same MAC in its place.
    // Takes the table lock. The same short work at every table size: a burst
    // of thousands of replies is stored as fast as it comes, with no pause.
    // A replacement keeps the adapter the MAC was first heard on; one heard
    // on another adapter too is noted as alsoReceivedOn. A new MAC when the
    // table holds MaxDevices already is not stored, and marks the table cut.
    void addOrReplace(const DeviceView& device);
    void addOrReplace(const DeviceRecord& record) { addOrReplace(viewOf(record)); }

    // The adapter (network order) the device with `mac` answered on, 0 when
    // it is not in the table or the system did not say.
    std::uint32_t adapterOf(const MacAddress& mac) const;

    // Deletes every device, then (after releasing the lock) signals the wake
    // event so that the worker runs a new discovery cycle.
    void clearAndRediscover();

    // Readable without the table lock.
    std::size_t count() const { return count_.load(); }
    // Whether a device was left out since the table was last emptied, for
    // want of room. Readable without the table lock.
    bool cut() const { return cut_.load(); }

    // Visits the devices first to last under the table lock (taken here; the
    // lock is recursive, so a caller may already hold it). The views are
    // valid during the visit only.
    template <typename Visit>
    void forEachDevice(Visit&& visit) const;

    // Whether the table holds this device already as it is, heard on the same
    // adapter: a repeated request draws such replies. Takes the table lock.
    bool holdsSame(const DeviceView& device) const;

    // A copy of the device with this MAC; none when the table has none.
    std::optional<DeviceRecord> recordFor(const MacAddress& mac) const;

private:
    // 40 bytes a device: the fields, and where its texts lie.
    struct StoredDevice {
        MacAddress mac;
        std::int8_t productCode;
        std::uint8_t auxCode;
        std::uint32_t ipAddress;
        std::uint32_t subnetMask;
        std::uint32_t gateway;
        std::uint32_t receivedOn;
        std::uint32_t alsoReceivedOn;
        TextStore::Handle texts; // name, then auxText, then productText
        std::uint8_t nameLength;
        std::uint8_t auxTextLength;
        std::uint8_t productTextLength;
        std::uint8_t textsClass;
    };

    static void keepFirstAdapter(StoredDevice& stored, const DeviceView& replacement);
    void storeTexts(StoredDevice& stored, const DeviceView& device);
    DeviceView view(const StoredDevice& stored) const;
    std::optional<std::uint32_t> positionOf(const MacAddress& mac) const;

    // Devices are only ever appended or replaced in place, never removed one
    // by one, so a position stays valid until the table is cleared; a deque
    // grows without moving what it holds.
    std::deque<StoredDevice> devices_;
    TextStore texts_;
    MacIndex positionByMac_;
    std::atomic<std::size_t> count_{0};
    std::atomic<bool> cut_{false};
};

// The process-wide table; never destroyed.
DeviceTable& deviceTable();

} // namespace quillmere

#include "protocol/channel.h"

template <typename Visit>
void quillmere::DeviceTable::forEachDevice(Visit&& visit) const
{
    std::lock_guard lock(tableLock());
    for (const StoredDevice& stored : devices_) {
        const DeviceView device = view(stored);
        visit(device);
    }
}
