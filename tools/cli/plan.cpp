#include "tools/cli/plan.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "platform/ipv4.h"
#include "presentation/device_text.h"
#include "tools/cli/csv.h"
#include "tools/cli/input_parsing.h"

namespace quillmere::cli {

namespace {

constexpr std::size_t FieldCount = 4;
// The optional fifth field: whether to check the device's page afterwards.
constexpr std::size_t ProbeField = FieldCount;
constexpr const char* FieldNames[FieldCount + 1] = {"MAC", "address", "mask", "gateway", "probe"};

std::string lowerCase(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

bool isHeader(const CsvField& first)
{
    if (first.text.size() < 3)
        return false;
    return lowerCase(first.text.substr(0, 3)) == "mac";
}

// One line's four fields; the first one that does not parse goes into `errors`.
// An address in CIDR form gives the mask, whose field is then left empty.
std::optional<PlanLine> parseFields(const std::vector<CsvField>& fields, int number, std::vector<PlanError>& errors)
{
    const auto fail = [&](std::size_t field, std::size_t column, const std::string& reason) {
        errors.push_back(
            {number, fields[field].column + column - 1,
             std::string(FieldNames[field]) + " \"" + escapeControls(fields[field].text) + "\": " + reason});
        return std::nullopt;
    };
    PlanLine entry;
    entry.line = number;
    InputError error;
    const auto mac = parseMac(fields[0].text, &error);
    if (!mac)
        return fail(0, error.column, error.reason);
    entry.mac = *mac;
    const auto address = platform::addressWithPrefixFromText(fields[1].text, &error);
    if (!address)
        return fail(1, error.column, error.reason);
    entry.ipAddress = address->address;
    if (address->mask && !fields[2].text.empty())
        return fail(2, 1, "the address gives the mask already; leave this field empty");
    const auto mask = address->mask ? address->mask : platform::networkOrderFromDottedQuad(fields[2].text, &error);
    if (!mask)
        return fail(2, error.column, error.reason);
    entry.subnetMask = *mask;
    const auto gateway = platform::networkOrderFromDottedQuad(fields[3].text, &error);
    if (!gateway)
        return fail(3, error.column, error.reason);
    entry.gateway = *gateway;
    if (fields.size() > ProbeField) {
        const std::string probe = lowerCase(fields[ProbeField].text);
        if (probe == "yes")
            entry.probe = true;
        else if (probe == "no")
            entry.probe = false;
        else if (!probe.empty())
            return fail(ProbeField, 1, "expected yes, no or nothing");
    }
    return entry;
}

// Every line that is too long to be a plan's, so that a wrong file is named
// as such rather than parsed.
std::vector<PlanError> overlongLines(std::string_view text)
{
    std::vector<PlanError> errors;
    int number = 0;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        ++number;
        if (end - start > MaxPlanLineLength)
            errors.push_back(
                {number, MaxPlanLineLength + 1,
                 "the line is longer than " + std::to_string(MaxPlanLineLength) + " characters; is this a plan?"});
        start = end + 1;
    }
    return errors;
}

// What an editor calls "Unicode" is often UTF-16, with or without its
// byte-order mark: every other byte of its ASCII is zero, which the CSV
// reader would take for control characters and stray carriage returns.
std::optional<PlanError> utf16Text(std::string_view text)
{
    const bool twoBytes = text.size() >= 2 && (text[0] == '\0') != (text[1] == '\0');
    const bool little = text.starts_with("\xFF\xFE") || (twoBytes && text[1] == '\0');
    const bool big = text.starts_with("\xFE\xFF") || (twoBytes && text[0] == '\0');
    if (!little && !big)
        return std::nullopt;
    return PlanError{1, 1,
                     std::string("the plan is saved as UTF-16 (") + (little ? "little" : "big")
                         + "-endian); save it as CSV in UTF-8 or plain ASCII"};
}

} // namespace

Plan parsePlan(std::string_view text)
{
    Plan plan;
    // Spreadsheets often start their CSV export with a byte-order mark.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    if (auto error = utf16Text(text)) {
        plan.errors.push_back(std::move(*error));
        return plan;
    }
    plan.errors = overlongLines(text);
    if (!plan.errors.empty())
        return plan;
    CsvError csvError;
    const char separator = guessSeparator(text);
    const std::vector<CsvRecord> records = parseCsv(text, separator, csvError);
    bool seenContent = false;
    for (const CsvRecord& record : records) {
        if (record.blank)
            continue;
        const std::vector<CsvField>& fields = record.fields;
        const bool first = !seenContent;
        seenContent = true;
        if (first && isHeader(fields[0]))
            continue;
        std::vector<CsvField> given = fields;
        // MAC,ADDRESS/BITS,GATEWAY: the mask comes with the address.
        if (given.size() == FieldCount - 1 && given[1].text.find('/') != std::string::npos)
            given.insert(given.begin() + 2, CsvField{"", given[2].column});
        if (given.size() != FieldCount && given.size() != FieldCount + 1) {
            const std::size_t column = given.size() > FieldCount + 1 ? given[FieldCount + 1].column - 1
                                                                     : fields.back().column + fields.back().text.size();
            plan.errors.push_back({record.line, column,
                                   std::string("expected 4 fields MAC") + separator + "ADDRESS" + separator + "MASK"
                                       + separator + "GATEWAY (and a fifth, PROBE), found "
                                       + std::to_string(fields.size())});
            continue;
        }
        if (auto entry = parseFields(given, record.line, plan.errors))
            plan.lines.push_back(*entry);
    }
    if (!csvError.message.empty())
        plan.errors.push_back({csvError.line, csvError.column, csvError.message});
    return plan;
}

} // namespace quillmere::cli
