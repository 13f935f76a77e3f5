#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "presentation/device_rows.h"

// The main window's device list without a toolkit. A window drives it so:
// - at start it shows the "Searching..." row, and the device buttons are
//   enabled until the list's first change (as the window opens);
// - the worker's "UpdateDiscovery": under the table lock, update() with
//   devicesFromTable(); "FinishedDiscovery": finished() with the table's
//   count and, when nothing was found, the hint to show under the list;
// - Refresh: refresh(), which brings the two messages again;
// - a click on a column heading: sortBy(); a selection by the user: select();
//   focus on the list and the Configure button: ensureSelected();
//   a double-click: activate(), which says whether Configure follows;
// - after each call it shows rowCount() rows from row(), selects
//   selectedRow() (-1: none), enables the device buttons by
//   deviceButtonsEnabled() and shows hint() under the list (hidden when "").
// The record an action works on is currentRecord(): a copy of the table's.

namespace quillmere {

// What the list asks of its window between the steps of Refresh and to read
// the table.
class ListHost {
public:
    virtual ~ListHost() = default;
    // The list changed: shown now, before a wait that follows.
    virtual void showList() = 0;
    // Runs `work`, which waits for the table lock or the clock, with the busy
    // pointer showing; returns when it has ended, the window answering meanwhile.
    virtual void wait(const std::function<void()>& work) = 0;
};

class DeviceList {
public:
    DeviceList();
    // Moving keeps the rows valid: they point into the devices' own storage.
    DeviceList(DeviceList&&) = default;
    DeviceList& operator=(DeviceList&&) = default;
    DeviceList(const DeviceList&) = delete;
    DeviceList& operator=(const DeviceList&) = delete;

    // The devices replace the rows, in the order of the last clicked column;
    // the selected row's place is kept (row 0 when none was selected, none
    // when the place is past the last row).
    void update(DeviceListing devices);
    // The end of a discovery: with nothing in the table, the "No devices
    // found." row and `hint` under the list.
    void finished(std::size_t tableCount, std::string hint);
    // Refresh's first step: the "Searching..." row, nothing selected.
    void refreshing();
    // Refresh: refreshing(), shown at once; then, in the host's wait, `pause`
    // and the table emptied, which wakes the worker for a new cycle. A cycle
    // that is running holds the table: the emptying waits for its end, so the
    // new cycle starts afresh, and the messages of both come as usual.
    void refresh(ListHost& host, std::chrono::milliseconds pause);
    // A click on a column heading: the rows in its order (ties by address,
    // then MAC), the selection staying with its device. Not 0..3: unchanged.
    void sortBy(int column);
    // -1 or a row past the last: nothing selected.
    void select(int row);
    // Row 0 when nothing is selected.
    void ensureSelected();
    // A double-click on `row` (-1: on empty space) selects it; true when it
    // shows a device, which Configure then works on. Empty space does nothing.
    bool activate(int row);

    int rowCount() const { return static_cast<int>(rows_.size()); }
    const DeviceRow& row(int index) const { return rows_[static_cast<std::size_t>(index)]; }
    const std::vector<DeviceRow>& rows() const { return rows_; }
    int selectedRow() const { return selected_; }
    int sortColumn() const { return sortColumn_; }
    // Searching, NothingFound, or None when the rows are devices (or none).
    StatusRow status() const;
    const std::string& hint() const { return hint_; }
    // The device of the selected row, or null (none selected, a status row).
    const ListedDevice* selectedDevice() const;
    bool deviceButtonsEnabled() const { return buttonsEnabled_; }
    // The selected device's record as the table holds it now (a copy), none
    // when no device is selected or the table has it no more. Waits in the
    // host's wait while a cycle holds the table.
    std::optional<DeviceRecord> currentRecord(ListHost& host) const;

private:
    void showStatus(StatusRow status, std::string hint);
    void changed();

    DeviceListing devices_;
    std::vector<DeviceRow> rows_; // refer to devices_
    int selected_ = -1;
    int sortColumn_ = ColumnAddress;
    std::string hint_;
    bool buttonsEnabled_ = true;
};

} // namespace quillmere
