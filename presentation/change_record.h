#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "protocol/exchange_result.h"
#include "protocol/message.h"

namespace quillmere {

// A device's address settings, network byte order.
struct AddressSettings {
    std::uint32_t ipAddress = 0;
    std::uint32_t subnetMask = 0;
    std::uint32_t gateway = 0;

    bool operator==(const AddressSettings&) const = default;
};

AddressSettings settingsOf(const DeviceRecord& device);
AddressSettings settingsOf(const NetConfigSettings& settings);

// The words a record uses for what happened, the same in both programs.
namespace words {
inline constexpr char Ok[] = "ok";
inline constexpr char Unchanged[] = "unchanged";        // already at its planned settings: nothing sent
inline constexpr char NotSent[] = "not-sent";           // skipped by a rule, a clash or the user
inline constexpr char NotFound[] = "not-found";         // did not answer the discovery
inline constexpr char NotConfirmed[] = "not-confirmed"; // took the change, but is not seen at its new settings
inline constexpr char NotAnswering[] = "not-answering"; // its page does not answer afterwards
inline constexpr char RestartUnconfirmed[] = "restart-unconfirmed"; // has the settings; its restart not confirmed
inline constexpr char Unconfirmed[] = "unconfirmed"; // neither a reply nor a search says whether it took them
} // namespace words

// "ok", "no-reply", "network-failure", "bad-reply", "refused", "password-too-long".
std::string exchangeResultWord(ExchangeResult result);

// One step of a change and what came of it: "set" (the settings, and the
// restart that goes with them), "confirm" (the device answering the
// discovery at its new settings), "page" (its web page answering).
struct ChangeStep {
    std::string step;
    std::string result;
};

// What one planned change did to one device, as the command line's --record
// and the window's summary keep it: who, when, the settings before, planned
// and seen afterwards, each step, and the device's own words.
struct ChangeRecord {
    std::string time; // UTC, "2026-12-25T07:12:03Z"
    int line = 0;     // the plan's line; 0 when the change came from elsewhere
    MacAddress mac{};
    std::string name;                      // the device's name as it answered, decoded to UTF-8
    std::optional<AddressSettings> before; // none: the device was not found
    AddressSettings planned;
    std::optional<AddressSettings> after; // as the device answered afterwards; none: not seen
    std::vector<ChangeStep> steps;
    std::string result;        // one of the words above, or an exchange's
    std::string message;       // for a person
    std::string deviceMessage; // a refusing device's own words; empty when it sent none
};

// The time now as a record writes it.
std::string utcTimestamp();

// The record as one JSON object under the keys time, line, mac, name, before,
// planned, after, steps, result, message and deviceMessage; settings as
// {"ip", "subnetMask", "gateway"} or null. Scripts read these names: keep them stable.
nlohmann::ordered_json changeRecordJson(const ChangeRecord& record);

// One record as one line of ASCII JSON and a newline: a file of them is
// read line by line, and a run that ends early leaves every line whole.
std::string changeRecordLine(const ChangeRecord& record);

// The records as CSV with a header line, one row per record; the steps as
// "set=ok confirm=ok".
std::string changeRecordsCsv(std::span<const ChangeRecord> records);

} // namespace quillmere
