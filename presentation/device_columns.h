#pragma once

#include <span>
#include <string>

namespace quillmere {

struct ListedDevice;

// The columns of a device list, in the order every program shows them.
// ColumnCount closes the enumeration: the column table below has exactly
// one entry per column, which the compiler checks.
enum SortColumn : int { ColumnAddress, ColumnMac, ColumnName, ColumnProduct, ColumnCount };

// Everything a program needs of one column.
struct ColumnEntry {
    SortColumn column;
    const char* heading;                      // the list's heading, the table's and the CSV file's first line
    int width;                                // the window's starting width, in pixels
    const char* jsonName;                     // the key of deviceJson that carries the same value
    std::string (*text)(const ListedDevice&); // the cell, as the device sent it
    int (*compare)(const ListedDevice&, const ListedDevice&); // -1, 0 or 1, with its tie-breaks
};

// The table, indexed by SortColumn.
std::span<const ColumnEntry, ColumnCount> columnEntries();

// The entry of `column`, or null when it is not 0..ColumnCount-1.
const ColumnEntry* columnEntry(int column);

} // namespace quillmere
