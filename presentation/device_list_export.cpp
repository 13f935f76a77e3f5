/*
 * Turns list rows into text for other programs, tab-separated or CSV. Both take their texts from
 * shownText(), which escapes control characters, so a tab or line break sent by a device comes out
 * as a visible escape and can't split a row.
 */
#include "presentation/device_list_export.h"

#include <string_view>

namespace quillmere {

namespace {

// The apostrophe goes in before the quoting, so it ends up inside the quotes: =A1,B1 becomes
// "'=A1,B1". A quote within a quoted text is doubled.
std::string csvField(std::string text, bool deviceText)
{
    // A formula a spreadsheet would run; the apostrophe makes it plain text.
    if (deviceText && !text.empty() && std::string_view("=+-@").find(text.front()) != std::string_view::npos)
        text.insert(text.begin(), '\'');
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

} // namespace

std::string tabSeparatedRow(const DeviceRow& row)
{
    std::string line;
    for (int column = 0; row.device != nullptr && column < ColumnCount; ++column) {
        if (column > 0)
            line += '\t';
        line += row.shownText(column);
    }
    return line;
}

std::string deviceListCsv(const std::vector<DeviceRow>& rows)
{
    std::string csv;
    for (const ColumnEntry& column : columnEntries()) {
        if (column.column > 0)
            csv += ',';
        csv += column.heading;
    }
    csv += "\r\n";
    for (const DeviceRow& row : rows) {
        if (row.device == nullptr)
            continue;
        for (int column = 0; column < ColumnCount; ++column) {
            if (column > 0)
                csv += ',';
            // Columns before ColumnName are passed as not device text and never get the
            // apostrophe.
            csv += csvField(row.shownText(column), column >= ColumnName);
        }
        csv += "\r\n";
    }
    return csv;
}

} // namespace quillmere
