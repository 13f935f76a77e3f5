/*
 * Turns the progress of one device's settings change into a ChangeRecord, with the wording helpers
 * first and the functions that start, extend and end a record after them. startedRecord creates
 * the record; recordUnchanged or recordNotSet ends it when the settings were not applied.
 * Otherwise confirmChange looks for the device repeatedly, and its Confirmation goes to
 * recordConfirmation. When that returns true the record still has no end, and recordPage supplies
 * it. The record the caller passes along is the only state these steps share.
 */
#include "presentation/change_steps.h"

#include <cctype>
#include <chrono>

#include "platform/ipv4.h"
#include "presentation/device_text.h"
#include "protocol/message.h"
#include "protocol/timing.h"

namespace quillmere {

std::string settingsText(const AddressSettings& settings)
{
    return platform::dottedQuadFromNetworkOrder(settings.ipAddress) + " mask "
           + platform::dottedQuadFromNetworkOrder(settings.subnetMask) + " gateway "
           + platform::dottedQuadFromNetworkOrder(settings.gateway);
}

std::string notRespondingText(std::uint32_t address)
{
    return "the device at " + platform::dottedQuadFromNetworkOrder(address) + ":" + std::to_string(WebPort)
           + " is not responding";
}

std::string resultText(ExchangeResult result)
{
    // There is no default label, so a compiler with switch warnings on can point out an enumerator
    // without its words. A value outside the enumeration falls through to "error" and its number.
    switch (result) {
    case ResultOk: return "ok";
    case ResultNoReply: return "no reply";
    case ResultNetworkFailure: return "network failure";
    case ResultBadReply: return "bad reply";
    case ResultRefused: return "refused";
    case ResultPasswordTooLong: return "password too long, nothing sent";
    }
    return "error " + std::to_string(static_cast<int>(result));
}

std::string failureText(ExchangeResult result)
{
    return resultText(result) + " (error code " + std::to_string(static_cast<int>(result)) + ")";
}

std::string sentenceAsClause(std::string sentence)
{
    if (!sentence.empty() && sentence.back() == '.')
        sentence.pop_back();
    // Tested again because a lone "." is empty by now. The cast matters for bytes above 0x7F,
    // which can be negative as char and are then undefined input for tolower.
    if (!sentence.empty())
        sentence[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(sentence[0])));
    return sentence;
}

std::string ruleClause(const AddressProblem& problem)
{
    return sentenceAsClause(problem.message);
}

std::string refusalWords(const PasswordedOutcome& exchanges)
{
    std::string words;
    if (exchanges.result() != ResultRefused)
        return words;
    // Runs through the attempts without stopping, so the latest words win: "locked" followed by an
    // empty message still gives "locked".
    for (const Attempt& attempt : exchanges.attempts)
        if (attempt.deviceMessage.front() != '\0')
            words = decodeDeviceField(attempt.deviceMessage.data(), attempt.deviceMessage.size());
    return words;
}

ChangeRecord startedRecord(const MacAddress& mac, const DeviceRecord* device, const AddressSettings& planned, int line)
{
    ChangeRecord record;
    record.time = utcTimestamp();
    record.line = line;
    record.mac = mac;
    record.planned = planned;
    // Without a device the name stays empty and before stays unset, which is different from a
    // found device whose addresses are all 0.
    if (device) {
        record.name = decodeDeviceField(device->name, TextFieldSize);
        record.before = settingsOf(*device);
    }
    return record;
}

void endRecord(ChangeRecord& record, std::string word, std::string message)
{
    record.result = std::move(word);
    record.message = std::move(message);
}

void addStep(ChangeRecord& record, const char* step, std::string result)
{
    record.steps.push_back({step, std::move(result)});
}

void recordUnchanged(ChangeRecord& record)
{
    endRecord(record, words::Unchanged, "unchanged, at " + settingsText(record.planned) + " already");
}

void recordNotSet(ChangeRecord& record, ExchangeResult result, const std::string& deviceMessage,
                  const std::string& passwordProblem)
{
    std::string message = failureText(result);
    if (!passwordProblem.empty())
        message += "; " + passwordProblem;
    // The record keeps the words as they were given; only the copy inside the message has its
    // control characters escaped.
    record.deviceMessage = deviceMessage;
    if (!deviceMessage.empty())
        message += "; message from device: " + escapeControls(deviceMessage);
    endRecord(record, exchangeResultWord(result), std::move(message));
}

Confirmation confirmChange(const NetConfigSettings& settings, const DeviceLook& look)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timing().confirmLimit;
    const AddressSettings wanted = settingsOf(settings);
    Confirmation confirmation;
    bool wentSilent = false;
    // The deadline is tested after a look, so there is at least one, and the last may end past the
    // limit. No pause is made here: the pace is that of look itself.
    do {
        const std::optional<DeviceRecord> found = look();
        if (!found) {
            wentSilent = true;
            // In a do-while this jumps to the deadline test. Whatever an earlier look put into
            // seen and device is kept through the silence.
            continue;
        }
        confirmation.device = found;
        if (settingsOf(*found) == wanted) {
            confirmation.seen = Confirmation::Seen::AtNewSettings;
            return confirmation;
        }
        confirmation.seen = Confirmation::Seen::OtherSettings;
        // Other settings before any silence may only mean that the restart is still to come, so
        // the search goes on.
        if (wentSilent)
            return confirmation;
    } while (Clock::now() < deadline);
    return confirmation;
}

bool recordConfirmation(ChangeRecord& record, const Confirmation& confirmation)
{
    if (confirmation.device)
        record.after = settingsOf(*confirmation.device);
    // On this path the result and message stay untouched; the caller has to end the record, as
    // recordPage does.
    if (confirmation.seen == Confirmation::Seen::AtNewSettings) {
        addStep(record, "confirm", words::Ok);
        return true;
    }
    addStep(record, "confirm", words::NotConfirmed);
    if (confirmation.device) {
        endRecord(record, words::NotConfirmed,
                  "set, but the device answers the discovery with " + settingsText(*record.after)
                      + ": it did not keep the new settings");
    } else {
        // The cast drops fractions: a limit of 2500 ms would read "2 s".
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timing().confirmLimit).count();
        endRecord(record, words::NotConfirmed,
                  "set, but the device did not answer the discovery again within " + std::to_string(seconds) + " s");
    }
    return false;
}

void recordPage(ChangeRecord& record, bool answers)
{
    // A silent page does not undo the change, hence a message that begins with "ok, but". The
    // planned address is the right one to name, since the confirmation has matched it.
    addStep(record, "page", answers ? words::Ok : words::NotAnswering);
    if (answers)
        endRecord(record, words::Ok, "ok, the device answers");
    else
        endRecord(record, words::NotAnswering, "ok, but " + notRespondingText(record.planned.ipAddress));
}

} // namespace quillmere
