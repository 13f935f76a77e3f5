/*
 * Writes change records in two forms, a JSON object on a line of its own and a CSV table with a
 * heading row. Settings that are absent stay visible in both, as null in JSON and as three empty
 * cells in CSV. Beside these stand the small conversions that callers use to fill a record:
 * address settings, result words and a UTC timestamp.
 */
#include "presentation/change_record.h"

#include <array>
#include <chrono>
#include <cstdio>

#include "protocol/mac_address.h"
#include "platform/ipv4.h"

namespace quillmere {

namespace {

nlohmann::ordered_json settingsJson(const std::optional<AddressSettings>& settings)
{
    if (!settings)
        return nullptr;
    return {
        {"ip", platform::dottedQuadFromNetworkOrder(settings->ipAddress)},
        {"subnetMask", platform::dottedQuadFromNetworkOrder(settings->subnetMask)},
        {"gateway", platform::dottedQuadFromNetworkOrder(settings->gateway)},
    };
}

std::string settingsCells(const std::optional<AddressSettings>& settings)
{
    // Two commas make three empty cells, which keeps the later columns under their headings.
    if (!settings)
        return ",,";
    return platform::dottedQuadFromNetworkOrder(settings->ipAddress) + ","
           + platform::dottedQuadFromNetworkOrder(settings->subnetMask) + ","
           + platform::dottedQuadFromNetworkOrder(settings->gateway);
}

// RFC 4180 quoting; a text a spreadsheet would run as a formula starts with
// an apostrophe, so that a device's name stays a name.
std::string csvCell(std::string text)
{
    // The apostrophe goes in before the quoting test, so that it ends up inside the quotes: =A1,B1
    // becomes "'=A1,B1".
    if (!text.empty() && std::string_view("=+-@").find(text.front()) != std::string_view::npos)
        text.insert(text.begin(), '\'');
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c;
        // A quote inside the text is doubled: say "hi" becomes "say ""hi""".
        if (c == '"')
            quoted += '"';
    }
    return quoted + "\"";
}

} // namespace

AddressSettings settingsOf(const DeviceRecord& device)
{
    return {device.ipAddress, device.subnetMask, device.gateway};
}

AddressSettings settingsOf(const NetConfigSettings& settings)
{
    return {settings.ipAddress, settings.subnetMask, settings.gateway};
}

std::string exchangeResultWord(ExchangeResult result)
{
    // With no default label, a compiler can warn when a new enumerator has no case. A value
    // outside the listed ones falls through to the return below.
    switch (result) {
    case ResultOk: return words::Ok;
    case ResultNoReply: return "no-reply";
    case ResultNetworkFailure: return "network-failure";
    case ResultBadReply: return "bad-reply";
    case ResultRefused: return "refused";
    case ResultPasswordTooLong: return "password-too-long";
    }
    return "bad-reply";
}

std::string utcTimestamp()
{
    using namespace std::chrono;
    const auto now = floor<seconds>(system_clock::now());
    const auto day = floor<days>(now);
    const year_month_day date{day};
    // `day` is midnight UTC, so the difference is the time since then: 3725 seconds gives
    // 01:02:05.
    const hh_mm_ss time{now - day};
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text.data();
}

nlohmann::ordered_json changeRecordJson(const ChangeRecord& record)
{
    // Made an array explicitly, because a default-constructed value would print as null, not [],
    // for a record without steps.
    nlohmann::ordered_json steps = nlohmann::ordered_json::array();
    for (const ChangeStep& step : record.steps)
        steps.push_back({{"step", step.step}, {"result", step.result}});
    // ordered_json keeps the keys in the order written here, where the plain json type would sort
    // them.
    return {
        {"time", record.time},
        {"line", record.line},
        {"mac", macText(record.mac)},
        {"name", record.name},
        {"before", settingsJson(record.before)},
        {"planned", settingsJson(record.planned)},
        {"after", settingsJson(record.after)},
        {"steps", steps},
        {"result", record.result},
        {"message", record.message},
        {"deviceMessage", record.deviceMessage},
    };
}

std::string changeRecordLine(const ChangeRecord& record)
{
    constexpr int OneLine = -1;
    constexpr bool AsciiOnly = true;
    // Without an indent the object stays on one line, and line breaks inside texts are escaped, so
    // the final newline separates records. Invalid UTF-8, in a device's name for instance, is
    // replaced, where the default handler would throw.
    return changeRecordJson(record).dump(OneLine, ' ', AsciiOnly, nlohmann::ordered_json::error_handler_t::replace)
           + "\n";
}

std::string changeRecordsCsv(std::span<const ChangeRecord> records)
{
    // The order of these headings must match the cells joined in the loop below: 17 columns, with
    // three each for before, planned and after.
    std::string csv = "time,line,mac,name,ip before,mask before,gateway before,ip planned,mask planned,"
                      "gateway planned,ip after,mask after,gateway after,steps,result,message,device message\r\n";
    for (const ChangeRecord& record : records) {
        // Steps become one cell of pairs with a space between them, such as set=no-reply. The cell
        // does not go through csvCell, so step names and results must hold no comma, quote or line
        // break.
        std::string steps;
        for (const ChangeStep& step : record.steps)
            steps += (steps.empty() ? "" : " ") + step.step + "=" + step.result;
        csv += record.time + "," + std::to_string(record.line) + "," + macText(record.mac) + "," + csvCell(record.name)
               + "," + settingsCells(record.before) + "," + settingsCells(record.planned) + ","
               + settingsCells(record.after) + "," + steps + "," + record.result + "," + csvCell(record.message) + ","
               + csvCell(record.deviceMessage) + "\r\n";
    }
    return csv;
}

} // namespace quillmere
