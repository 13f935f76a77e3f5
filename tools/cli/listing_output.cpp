#include "tools/cli/listing_output.h"

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

#include "discovery/device_json.h"
#include "discovery/device_text.h"
#include "discovery/program_texts.h"
#include "tools/cli/text_decoding.h"

namespace quillmere::cli {

namespace {

constexpr std::size_t Columns = ColumnCount;  // as an index type
constexpr const char* ColumnGap = "  ";

} // namespace

std::string formatDeviceTable(const std::vector<DeviceView>& devices)
{
    if (devices.empty())
        return std::string(texts::NothingFound) + "\n";
    std::vector<std::array<std::string, Columns>> rows;
    rows.push_back({texts::ColumnHeadings[ColumnAddress], texts::ColumnHeadings[ColumnMac],
                    texts::ColumnHeadings[ColumnName], texts::ColumnHeadings[ColumnProduct]});
    for (const DeviceView& d : devices)
        rows.push_back({d.ip, d.mac, escapeControls(d.name), escapeControls(d.product)});
    std::array<std::size_t, Columns> widths{};
    for (const auto& row : rows)
        for (std::size_t c = 0; c < Columns; ++c)
            widths[c] = std::max(widths[c], displayLength(row[c]));
    std::string out;
    for (const auto& row : rows) {
        for (std::size_t c = 0; c < Columns; ++c) {
            out += row[c];
            if (c + 1 < Columns)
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
