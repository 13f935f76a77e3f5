#include "discovery/device_table.h"

#include <mutex>

#include "discovery/wake_event.h"
#include "protocol/channel.h"

namespace quillmere {

namespace {

std::uint64_t macKey(const MacAddress& mac)
{
    std::uint64_t key = 0;
    for (const std::uint8_t byte : mac)
        key = key << 8 | byte;
    return key;
}

// The same MAC answering on two adapters is one device reachable through
// both: it stays with the first, and the other is remembered beside it.
void keepFirstAdapter(const DeviceRecord& stored, DeviceRecord& replacement)
{
    if (stored.receivedOn == 0)
        return;
    const std::uint32_t heard = replacement.receivedOn;
    replacement.receivedOn = stored.receivedOn;
    replacement.alsoReceivedOn = heard != 0 && heard != stored.receivedOn ? heard : stored.alsoReceivedOn;
}

} // namespace

std::size_t DeviceTable::MacHash::operator()(std::uint64_t mac) const
{
    // The finaliser of MurmurHash3: every input bit moves every output bit.
    mac ^= mac >> 33;
    mac *= 0xFF51AFD7ED558CCDull;
    mac ^= mac >> 33;
    mac *= 0xC4CEB9FE1A85EC53ull;
    mac ^= mac >> 33;
    return static_cast<std::size_t>(mac);
}

void DeviceTable::addOrReplace(const DeviceRecord& record)
{
    // Copied before the lock so the lookup is all that runs under it.
    auto copy = std::make_unique<DeviceRecord>(record);

    std::lock_guard lock(tableLock());
    const auto [found, added] = positionByMac_.try_emplace(macKey(copy->mac), records_.size());
    if (!added) {
        keepFirstAdapter(*records_[found->second], *copy);
        records_[found->second] = std::move(copy);
        return;
    }
    records_.push_back(std::move(copy));
    count_.store(records_.size());
}

std::uint32_t DeviceTable::adapterOf(const MacAddress& mac) const
{
    std::lock_guard lock(tableLock());
    const auto found = positionByMac_.find(macKey(mac));
    return found == positionByMac_.end() ? 0 : records_[found->second]->receivedOn;
}

void DeviceTable::clearAndRediscover()
{
    {
        std::lock_guard lock(tableLock());
        records_.clear();
        positionByMac_.clear();
        count_.store(0);
    }
    // Never under the lock: the woken worker takes it at once.
    wakeEvent().set();
}

DeviceTable& deviceTable()
{
    static auto* table = new DeviceTable;
    return *table;
}

} // namespace quillmere
