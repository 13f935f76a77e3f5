#include "tools/cli/listing_output.h"

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

#include "discovery/device_json.h"
#include "discovery/device_text.h"
#include "discovery/local_adapters.h"
#include "discovery/program_texts.h"
#include "tools/cli/text_decoding.h"

namespace quillmere::cli {

namespace {

constexpr std::size_t Columns = ColumnCount + 1;  // as an index type, with the adapter's
constexpr const char* ColumnGap = "  ";
constexpr const char* AdapterHeading = "Adapter";

} // namespace

bool showsAdapterColumn(const std::vector<DeviceView>& devices)
{
    if (allAdaptersChosen())
        return true;
    return std::any_of(devices.begin(), devices.end(), [&](const DeviceView& d) {
        return !d.adapter.empty() && d.adapter != devices.front().adapter;
    });
}

std::string formatDeviceTable(const std::vector<DeviceView>& devices, bool withAdapter)
{
    if (devices.empty())
        return std::string(texts::NothingFound) + "\n";
    const std::size_t columns = withAdapter ? Columns : Columns - 1;
    std::vector<std::array<std::string, Columns>> rows;
    rows.push_back({texts::ColumnHeadings[ColumnAddress], texts::ColumnHeadings[ColumnMac],
                    texts::ColumnHeadings[ColumnName], texts::ColumnHeadings[ColumnProduct], AdapterHeading});
    for (const DeviceView& d : devices)
        rows.push_back({d.ip, d.mac, escapeControls(d.name), escapeControls(d.product), d.adapter});
    std::array<std::size_t, Columns> widths{};
    for (const auto& row : rows)
        for (std::size_t c = 0; c < columns; ++c)
            widths[c] = std::max(widths[c], displayLength(row[c]));
    std::string out;
    for (const auto& row : rows) {
        for (std::size_t c = 0; c < columns; ++c) {
            out += row[c];
            if (c + 1 < columns)
                out += std::string(widths[c] - displayLength(row[c]), ' ') + ColumnGap;
        }
        out += '\n';
    }
    return out;
}

std::string formatDeviceJson(const std::vector<DeviceRecord>& devices)
{
    return jsonText(deviceListJson(devices));
}

} // namespace quillmere::cli
