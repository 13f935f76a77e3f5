#include "tools/cli/plan.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "discovery/device_text.h"
#include "tools/cli/input_parsing.h"

namespace quillmere::cli {

namespace {

constexpr std::size_t FieldCount = 4;
constexpr const char* FieldNames[FieldCount] = {"MAC", "address", "mask", "gateway"};

bool isSpace(char c) { return c == ' ' || c == '\t'; }

struct Field {
    std::string_view text;
    std::size_t column;  // of its first character, from 1
};

std::vector<Field> splitFields(std::string_view line)
{
    std::vector<Field> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = line.find(',', start);
        const std::size_t end = comma == std::string_view::npos ? line.size() : comma;
        std::size_t first = start, last = end;
        while (first < last && isSpace(line[first])) ++first;
        while (last > first && isSpace(line[last - 1])) --last;
        fields.push_back({line.substr(first, last - first), first + 1});
        if (comma == std::string_view::npos)
            return fields;
        start = comma + 1;
    }
}

bool isHeader(const Field& first)
{
    if (first.text.size() < 3)
        return false;
    std::string start(first.text.substr(0, 3));
    std::transform(start.begin(), start.end(), start.begin(), [](unsigned char c) { return std::tolower(c); });
    return start == "mac";
}

// One line's four fields; the first one that does not parse goes into `errors`.
std::optional<PlanLine> parseFields(const std::vector<Field>& fields, int number, std::vector<PlanError>& errors)
{
    PlanLine entry;
    entry.line = number;
    std::uint32_t* addresses[] = {&entry.ipAddress, &entry.subnetMask, &entry.gateway};
    for (std::size_t i = 0; i < FieldCount; ++i) {
        InputError error;
        bool good = false;
        if (i == 0) {
            const auto mac = parseMac(fields[i].text, error);
            good = mac.has_value();
            entry.mac = mac.value_or(MacAddress{});
        } else {
            const auto address = parseAddress(fields[i].text, error);
            good = address.has_value();
            *addresses[i - 1] = address.value_or(0);
        }
        if (!good) {
            errors.push_back({number, fields[i].column + error.column - 1,
                              std::string(FieldNames[i]) + " \"" + escapeControls(fields[i].text) + "\": " +
                                  error.reason});
            return std::nullopt;
        }
    }
    return entry;
}

} // namespace

Plan parsePlan(std::string_view text)
{
    Plan plan;
    // Spreadsheets often start their CSV export with a byte-order mark.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    bool seenContent = false;
    int number = 0;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t newline = text.find('\n', start);
        std::string_view line = text.substr(start, newline == std::string_view::npos ? std::string_view::npos
                                                                                   : newline - start);
        start = newline == std::string_view::npos ? text.size() : newline + 1;
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (std::all_of(line.begin(), line.end(), isSpace))
            continue;
        const std::vector<Field> fields = splitFields(line);
        if (fields[0].text.starts_with('#'))
            continue;
        const bool first = !seenContent;
        seenContent = true;
        if (first && isHeader(fields[0]))
            continue;
        if (fields.size() != FieldCount) {
            plan.errors.push_back({number, fields.size() > FieldCount ? fields[FieldCount].column - 1 : line.size() + 1,
                                   "expected 4 fields MAC,ADDRESS,MASK,GATEWAY, found " +
                                       std::to_string(fields.size())});
            continue;
        }
        if (auto entry = parseFields(fields, number, plan.errors))
            plan.lines.push_back(*entry);
    }
    return plan;
}

} // namespace quillmere::cli
