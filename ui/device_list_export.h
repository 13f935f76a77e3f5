#pragma once

#include <QByteArray>
#include <QString>

namespace quillmere {

class DeviceListModel;

// A row's four column texts as the list shows them, joined by tabs; empty
// for a status row.
QString rowAsTabSeparatedText(const DeviceListModel& model, int row);

// The device rows as CSV (RFC 4180: comma, CRLF, quotes where needed) under
// the list's column headings, in the list's order, texts as the list shows
// them. A device text that a spreadsheet would take for a formula is kept as
// text by a leading apostrophe.
QByteArray deviceListCsv(const DeviceListModel& model);

} // namespace quillmere
