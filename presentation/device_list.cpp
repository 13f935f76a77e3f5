/*
 * Keeps the rows, the selection and the button state of a device list. The rows point into
 * devices_, so the two are replaced together, devices first. After construction, each replacement
 * of the rows or change of the selection ends in changed(), which derives the button state from
 * the selected row. The table lock is waited for here only inside the host's wait; the list's own
 * state has no lock, so calls must not overlap between threads.
 */
#include "presentation/device_list.h"

#include <algorithm>
#include <mutex>
#include <thread>

#include "discovery/device_table.h"
#include "protocol/channel.h"

namespace quillmere {

DeviceList::DeviceList()
{
    // The buttons keep their first state until the list first changes.
    rows_.assign(1, statusRow(StatusRow::Searching));
}

void DeviceList::update(DeviceListing devices)
{
    const int remembered = selected_;
    devices_ = std::move(devices);
    rows_ = rowsFor(devices_);
    sortRows(rows_, sortColumn_);
    hint_.clear();
    const int place = remembered >= 0 ? remembered : 0;
    selected_ = place < rowCount() ? place : -1;
    changed();
}

void DeviceList::finished(std::size_t tableCount, std::string hint)
{
    if (tableCount == 0)
        showStatus(StatusRow::NothingFound, std::move(hint));
}

void DeviceList::refreshing()
{
    showStatus(StatusRow::Searching, {});
}

void DeviceList::refresh(ListHost& host, std::chrono::milliseconds pause)
{
    refreshing();
    // Shown before the pause and the wait for a running cycle.
    host.showList();
    host.wait([pause] {
        std::this_thread::sleep_for(pause);
        deviceTable().clearAndRediscover();
    });
}

void DeviceList::showStatus(StatusRow status, std::string hint)
{
    devices_ = {};
    rows_.assign(1, statusRow(status));
    hint_ = std::move(hint);
    selected_ = -1;
    changed();
}

void DeviceList::sortBy(int column)
{
    if (columnEntry(column) == nullptr)
        return;
    sortColumn_ = column;
    // Sorting moves rows, not devices, so this pointer still identifies the device afterwards and
    // the search below must find it.
    const ListedDevice* selected = selectedDevice();
    sortRows(rows_, column);
    if (selected != nullptr) {
        const auto at =
            std::find_if(rows_.begin(), rows_.end(), [&](const DeviceRow& r) { return r.device == selected; });
        selected_ = static_cast<int>(at - rows_.begin());
    }
    changed();
}

void DeviceList::select(int row)
{
    selected_ = row >= 0 && row < rowCount() ? row : -1;
    changed();
}

void DeviceList::ensureSelected()
{
    if (selected_ < 0)
        select(0);
}

bool DeviceList::activate(int row)
{
    // A row past the last, unlike -1, goes on to select() and clears the selection.
    if (row < 0)
        return false;
    select(row);
    return selectedDevice() != nullptr;
}

std::optional<DeviceRecord> DeviceList::currentRecord(ListHost& host) const
{
    const ListedDevice* shown = selectedDevice();
    if (shown == nullptr)
        return std::nullopt;
    // The MAC is copied because the window answers during the wait below: an update() then may
    // replace devices_ and leave `shown` dangling.
    const auto lookUp = [mac = shown->mac] { return deviceTable().recordFor(mac); };
    // A free lock is taken at once, without the host's wait and its busy pointer.
    if (std::unique_lock lock(tableLock(), std::try_to_lock); lock.owns_lock())
        return lookUp();
    std::optional<DeviceRecord> record;
    host.wait([&] {
        std::lock_guard held(tableLock());
        record = lookUp();
    });
    return record;
}

StatusRow DeviceList::status() const
{
    return rows_.size() == 1 && rows_.front().device == nullptr ? rows_.front().status : StatusRow::None;
}

const ListedDevice* DeviceList::selectedDevice() const
{
    return selected_ >= 0 ? row(selected_).device : nullptr;
}

void DeviceList::changed()
{
    buttonsEnabled_ = selectedDevice() != nullptr;
}

} // namespace quillmere
