#pragma once

#include <string>
#include <vector>

#include "presentation/device_rows.h"

namespace quillmere {

// A row's four column texts as the list shows them, joined by tabs; empty
// for a status row.
std::string tabSeparatedRow(const DeviceRow& row);

// The device rows as CSV (RFC 4180: comma, CRLF, quotes where needed) under
// the list's column headings, in the rows' order, texts as the list shows
// them (UTF-8). A device text that a spreadsheet would take for a formula is
// kept as text by a leading apostrophe. Status rows are left out.
std::string deviceListCsv(const std::vector<DeviceRow>& rows);

} // namespace quillmere
