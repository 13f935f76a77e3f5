/*
 * Translates results between the forms the commands need: an exchange result becomes an exit
 * status, the status becomes a word, and a whole outcome becomes text or a JSON object.
 * reportOutcome prints the outcome and hands its status back, so that a command can return it
 * directly.
 */
#include "tools/cli/outcome.h"

#include <array>
#include <iostream>

#include "presentation/change_record.h"
#include "presentation/device_json.h"
#include "presentation/device_text.h"
#include "tools/cli/exit_codes.h"
#include "tools/cli/messages.h"
#include "tools/cli/progress.h"

namespace quillmere::cli {

namespace {

// The index is the exit status, so the order must follow the numbers of the exit codes: 4 gives
// "refused". A word put in the middle would rename every status after it, and a missing one would
// leave a null pointer at the end.
constexpr std::array<const char*, 13> ResultNames = {"ok",
                                                     "no-reply",
                                                     "not-sent",
                                                     "bad-reply",
                                                     "refused",
                                                     "not-found",
                                                     "network-failure",
                                                     "not-answering",
                                                     "not-confirmed",
                                                     "output-failed",
                                                     "out-of-memory",
                                                     words::RestartUnconfirmed,
                                                     words::Unconfirmed};

} // namespace

std::string resultName(int exitStatus)
{
    // Negative numbers and 13 or more have no word and give "error".
    return exitStatus >= 0 && static_cast<std::size_t>(exitStatus) < ResultNames.size()
               ? ResultNames[static_cast<std::size_t>(exitStatus)]
               : "error";
}

nlohmann::ordered_json outcomeJson(const DeviceOutcome& outcome)
{
    // The ordered kind of object keeps the keys as inserted, which puts "line" first.
    nlohmann::ordered_json object;
    if (outcome.line > 0)
        object["line"] = outcome.line;
    object["mac"] = outcome.mac;
    object["address"] = outcome.address;
    // A word set by the command wins over the one derived from the status.
    object["result"] = outcome.result.empty() ? resultName(outcome.exitStatus) : outcome.result;
    object["exitStatus"] = outcome.exitStatus;
    object["message"] = outcome.message;
    object["deviceMessage"] = outcome.deviceMessage;
    return object;
}

int reportOutcome(const DeviceOutcome& outcome, bool json)
{
    // Needed here as well as in reportError, because the JSON and success branches print without
    // going through it.
    clearProgress();
    if (json) {
        std::cout << jsonText(outcomeJson(outcome)) << std::flush;
    } else if (outcome.exitStatus == ExitOk) {
        std::cout << outcome.message << std::endl;
    } else {
        reportError(outcome.message);
        if (!outcome.deviceMessage.empty())
            reportError("message from device: " + escapeControls(outcome.deviceMessage));
    }
    return outcome.exitStatus;
}

} // namespace quillmere::cli

namespace quillmere::cli {

int exitStatusFor(ExchangeResult result)
{
    // There is no default label, so a compiler that warns about switches can point out a new
    // enumerator. A value outside the enumeration falls through to the bad-reply status.
    switch (result) {
    case ResultOk: return ExitOk;
    case ResultNoReply: return ExitNoReply;
    case ResultNetworkFailure: return ExitNetwork;
    case ResultBadReply: return ExitBadReply;
    case ResultRefused: return ExitRefused;
    case ResultPasswordTooLong: return ExitUsage; // nothing was sent
    }
    return ExitBadReply;
}

} // namespace quillmere::cli
