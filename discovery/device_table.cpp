#include "discovery/device_table.h"

#include <algorithm>
#include <mutex>

#include "discovery/worker.h"
#include "protocol/channel.h"

namespace quillmere {

void DeviceTable::addOrReplace(const DeviceRecord& record)
{
    // Copied before the lock so the walk is all that runs under it.
    auto copy = std::make_unique<DeviceRecord>(record);

    std::lock_guard lock(tableLock());
    auto same = std::find_if(records_.begin(), records_.end(),
                             [&](const auto& stored) { return stored->mac == copy->mac; });
    if (same != records_.end()) {
        *same = std::move(copy);
        return;
    }
    records_.push_back(std::move(copy));
    count_.store(records_.size());
}

void DeviceTable::clearAndRediscover()
{
    {
        std::lock_guard lock(tableLock());
        records_.clear();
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
