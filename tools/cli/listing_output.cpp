/*
 * Lays devices out as an aligned text table or as JSON. Both table paths first find each column's
 * greatest display length, then pad the rows to it. formatDeviceTable builds all rows in memory,
 * while writeDeviceTable formats each device twice and writes row by row, so the two must agree on
 * when the adapter column appears.
 */
#include "tools/cli/listing_output.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "discovery/local_adapters.h"
#include "presentation/device_columns.h"
#include "presentation/device_json.h"
#include "presentation/device_text.h"
#include "presentation/program_texts.h"
#include "tools/cli/text_decoding.h"

namespace quillmere::cli {

namespace {

constexpr const char* ColumnGap = "  ";
constexpr const char* AdapterHeading = "Adapter";

// Widths only grow, and a shorter row leaves the columns beyond it alone. Widths 10, 4 and a row
// of lengths 7, 6, 3 give 10, 6, 3.
void widen(std::vector<std::size_t>& widths, const std::vector<std::string>& row)
{
    widths.resize(std::max(widths.size(), row.size()));
    for (std::size_t c = 0; c < row.size(); ++c)
        widths[c] = std::max(widths[c], displayLength(row[c]));
}

// `widths` must already cover this row through widen: the padding is an unsigned subtraction,
// which would wrap for a cell wider than its column. Widths beyond the row's last cell are
// ignored.
std::string alignedRow(const std::vector<std::string>& row, const std::vector<std::size_t>& widths)
{
    std::string out;
    for (std::size_t c = 0; c < row.size(); ++c) {
        out += row[c];
        // The last cell gets no padding, so lines do not end in filler spaces.
        if (c + 1 < row.size())
            out += std::string(widths[c] - displayLength(row[c]), ' ') + ColumnGap;
    }
    out += '\n';
    return out;
}

} // namespace

bool showsAdapterColumn(const std::vector<TableRow>& rows)
{
    if (allAdaptersChosen())
        return true;
    // Comparing with the first row is enough: if two rows differ, at least one differs from the
    // first. Without rows the predicate never runs, so front() is not called.
    return std::any_of(rows.begin(), rows.end(),
                       [&](const TableRow& r) { return !r.adapter.empty() && r.adapter != rows.front().adapter; });
}

std::string alignedTable(const std::vector<std::vector<std::string>>& rows)
{
    std::vector<std::size_t> widths;
    for (const auto& row : rows)
        widen(widths, row);
    std::string out;
    for (const auto& row : rows)
        out += alignedRow(row, widths);
    return out;
}

std::vector<std::string> deviceColumnHeadings(bool withAdapter)
{
    std::vector<std::string> headings;
    for (const ColumnEntry& column : columnEntries())
        headings.emplace_back(column.heading);
    if (withAdapter)
        headings.emplace_back(AdapterHeading);
    return headings;
}

std::vector<std::string> deviceColumns(const TableRow& row, bool withAdapter)
{
    std::vector<std::string> columns = row.cells;
    // Only the adapter is escaped here; the cells are taken as they come.
    if (withAdapter)
        columns.push_back(escapeControls(row.adapter));
    return columns;
}

std::string formatDeviceTable(const std::vector<TableRow>& rows, bool withAdapter)
{
    if (rows.empty())
        return std::string(texts::NothingFound) + "\n";
    std::vector<std::vector<std::string>> table{deviceColumnHeadings(withAdapter)};
    for (const TableRow& row : rows)
        table.push_back(deviceColumns(row, withAdapter));
    return alignedTable(table);
}

void writeDeviceTable(std::ostream& out, std::span<const quillmere::DeviceView> devices)
{
    if (devices.empty()) {
        out << texts::NothingFound << '\n';
        return;
    }
    // Two passes over the table's devices, one for the widths and one for
    // the rows, so that no row is kept.
    const std::vector<LocalAdapter> adapters = localAdapters();
    const auto row = [&](const quillmere::DeviceView& device, bool withAdapter) {
        return deviceColumns(tableRow(device, adapters), withAdapter);
    };
    std::vector<std::size_t> widths;
    // Measured with the adapter column, since whether it is shown is known only after the last
    // device. Being last, its width goes unused when the column is left out.
    widen(widths, deviceColumnHeadings(true));
    bool severalAdapters = false;
    std::string firstAdapter;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const TableRow shown = tableRow(devices[i], adapters);
        if (i == 0)
            firstAdapter = shown.adapter;
        severalAdapters = severalAdapters || (!shown.adapter.empty() && shown.adapter != firstAdapter);
        widen(widths, deviceColumns(shown, true));
    }
    // As showsAdapterColumn decides it.
    const bool withAdapter = allAdaptersChosen() || severalAdapters;
    out << alignedRow(deviceColumnHeadings(withAdapter), widths);
    for (const quillmere::DeviceView& device : devices)
        out << alignedRow(row(device, withAdapter), widths);
}

std::string formatDeviceJson(const std::vector<DeviceRecord>& devices)
{
    return jsonText(deviceListJson(devices));
}

} // namespace quillmere::cli
