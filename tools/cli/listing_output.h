#pragma once

#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "tools/cli/table_row.h"

namespace quillmere::cli {

// The columns "IP Address", "MAC Address", "Name", "Product", aligned, with
// device texts escaped for a terminal; "No devices found." for none. With
// `withAdapter`, a last column "Adapter" says which adapter each answered on.
std::string formatDeviceTable(const std::vector<TableRow>& rows, bool withAdapter = false);

// The same table of the device table's devices, written row by row: the
// discover command's listing, which keeps no copy of them.
void writeDeviceTable(std::ostream& out, std::span<const quillmere::DeviceView> devices);

// Whether a listing needs the "Adapter" column: every adapter was searched,
// or the devices answered on more than one.
bool showsAdapterColumn(const std::vector<TableRow>& rows);

// The headings of that table, and one device's row of it.
std::vector<std::string> deviceColumnHeadings(bool withAdapter = false);
std::vector<std::string> deviceColumns(const TableRow& row, bool withAdapter = false);

// Rows of texts (already escaped for a terminal) in columns as wide as their
// widest text, two spaces apart.
std::string alignedTable(const std::vector<std::vector<std::string>>& rows);

// One JSON array of deviceJson objects, in the order given.
std::string formatDeviceJson(const std::vector<DeviceRecord>& devices);

} // namespace quillmere::cli
