#pragma once

#include <optional>
#include <string>
#include <vector>

#include "protocol/device_record.h"

namespace quillmere {

// What the device list shows, without any widget: either device rows, each
// holding its own copy of a record, or one status row.
enum class StatusRow { None, Searching, NothingFound };

struct DeviceRow {
    std::optional<DeviceRecord> record;  // none: a status row
    StatusRow status = StatusRow::None;

    // The column texts as the list shows them (8-bit, as the device sent them).
    std::string text(int column) const;
    // 0 device, 1 device without address, 2 searching, 3 nothing found.
    int image() const;
};

enum SortColumn : int { ColumnAddress = 0, ColumnMac = 1, ColumnName = 2, ColumnProduct = 3 };

// Each gives -1, 0 or 1; texts compare byte by byte as unsigned values.
int compareByAddress(const DeviceRecord& first, const DeviceRecord& second);
int compareByMac(const DeviceRecord& first, const DeviceRecord& second);
int compareByName(const DeviceRecord& first, const DeviceRecord& second);
int compareByProduct(const DeviceRecord& first, const DeviceRecord& second);

// 0 when either row is a status row or the column is not 0..3.
int compareRows(const DeviceRow& first, const DeviceRow& second, int column);

// One row per table record, first to last, taken under the table lock.
std::vector<DeviceRow> rowsFromTable();

// Stable ascending sort by compareRows, under the table lock.
void sortRows(std::vector<DeviceRow>& rows, int column);

DeviceRow statusRow(StatusRow status);

} // namespace quillmere
