#pragma once

// The steps of one device's change as both programs carry them out and
// record them: the confirmation by MAC, the page check, and the words each
// step leaves in the record, so that the window's summary and the command
// line's record of the same change read alike.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "discovery/address_rules.h"
#include "discovery/set_address_flow.h"
#include "presentation/change_record.h"
#include "protocol/device_record.h"
#include "protocol/exchange_result.h"

namespace quillmere {

// "127.0.5.20 mask 255.0.0.0 gateway 0.0.0.0".
std::string settingsText(const AddressSettings& settings);

// "the device at 10.0.0.20:80 is not responding" (`address` in network byte order).
std::string notRespondingText(std::uint32_t address);

// "no reply", "refused" ...
std::string resultText(ExchangeResult result);
// "refused (error code 4)".
std::string failureText(ExchangeResult result);

// A sentence as a clause of a longer message: lower case first, without its full stop.
std::string sentenceAsClause(std::string sentence);

// A rule's sentence as a clause of a longer message ("the gateway 10.0.0.1
// is outside ..."), without its full stop.
std::string ruleClause(const AddressProblem& problem);

// The refusing device's own words, decoded; a refusal without words keeps
// the earlier attempt's. Empty when the exchange was not refused or the
// device said nothing.
std::string refusalWords(const PasswordedOutcome& exchanges);

// What a change whose end nothing confirmed came to, for a record: no reply
// confirmed it, and the search afterwards did not find the device.
inline constexpr char UnknownChangeText[] = "no reply confirmed the change, and the device did not answer when it was "
                                            "looked for afterwards: whether it took the settings is not known";

// The record of a change of the device with `mac` to `planned`, before
// anything is sent; `device` as it answered the discovery, null when it did not.
ChangeRecord startedRecord(const MacAddress& mac, const DeviceRecord* device, const AddressSettings& planned,
                           int line = 0);

// The record's result word and its message for a person.
void endRecord(ChangeRecord& record, std::string word, std::string message);

void addStep(ChangeRecord& record, const char* step, std::string result);

// A device already at its planned settings is sent nothing: the record's
// end, "unchanged". So a plan, or a range, can be run again without harm.
void recordUnchanged(ChangeRecord& record);

// A change the device did not take: the exchange's word and why, with what
// kept a password from being tried (`passwordProblem`, may be empty) and
// the device's own words.
void recordNotSet(ChangeRecord& record, ExchangeResult result, const std::string& deviceMessage,
                  const std::string& passwordProblem = {});

// Whether a device that took new settings answers the discovery at them.
struct Confirmation {
    enum class Seen { AtNewSettings, OtherSettings, Silent };
    Seen seen = Seen::Silent;
    std::optional<DeviceRecord> device; // as it answered last; none when it never did
};

// One look for a device by its MAC, a whole discovery: its record as it
// answered, none when it did not.
using DeviceLook = std::function<std::optional<DeviceRecord>()>;

// Looks for the device until it answers at `settings`, or until
// timing().confirmLimit has passed. A device that went silent (its restart)
// and came back with other settings has dropped them: that ends the wait at once.
Confirmation confirmChange(const NetConfigSettings& settings, const DeviceLook& look);

// The confirm step: the settings the device answered with afterwards and,
// unless they are the planned ones, the record's end (not-confirmed, and
// what was seen). True when the change is confirmed.
bool recordConfirmation(ChangeRecord& record, const Confirmation& confirmation);

// The page step after a confirmed change, and the record's end.
void recordPage(ChangeRecord& record, bool answers);

} // namespace quillmere
