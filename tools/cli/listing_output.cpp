#include "tools/cli/listing_output.h"

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

#include "discovery/device_json.h"
#include "discovery/device_text.h"
#include "tools/cli/text_decoding.h"

namespace quillmere::cli {

namespace {

constexpr std::size_t ColumnCount = 4;
constexpr std::array<const char*, ColumnCount> Headings = {"IP Address", "MAC Address", "Name", "Product"};
constexpr const char* ColumnGap = "  ";

} // namespace

std::string formatDeviceTable(const std::vector<DeviceView>& devices)
{
    if (devices.empty())
        return "No devices found.\n";
    std::vector<std::array<std::string, ColumnCount>> rows;
    rows.push_back({Headings[0], Headings[1], Headings[2], Headings[3]});
    for (const DeviceView& d : devices)
        rows.push_back({d.ip, d.mac, escapeControls(d.name), escapeControls(d.product)});
    std::array<std::size_t, ColumnCount> widths{};
    for (const auto& row : rows)
        for (std::size_t c = 0; c < ColumnCount; ++c)
            widths[c] = std::max(widths[c], displayLength(row[c]));
    std::string out;
    for (const auto& row : rows) {
        for (std::size_t c = 0; c < ColumnCount; ++c) {
            out += row[c];
            if (c + 1 < ColumnCount)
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
