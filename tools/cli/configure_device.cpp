#include "tools/cli/configure_device.h"

#include <thread>

#include "discovery/device_text.h"
#include "discovery/pinger.h"
#include "protocol/channel.h"
#include "protocol/exchanges.h"
#include "protocol/timing.h"
#include "tools/cli/default_password.h"
#include "tools/cli/device_view.h"
#include "tools/cli/exit_codes.h"
#include "tools/cli/messages.h"
#include "tools/cli/progress.h"

namespace quillmere::cli {

std::optional<PasswordKeeper> PasswordKeeper::fromOptions(const NetworkOptions& options)
{
    std::string problem;
    auto defaultPassword = loadDefaultPassword(options.defaultPasswordFile, problem);
    if (!defaultPassword) {
        reportError(problem + "; nothing was sent");
        return std::nullopt;
    }
    return PasswordKeeper(std::move(*defaultPassword),
                          options.passwordStdin ? PasswordSource::StandardInput : PasswordSource::Terminal);
}

const PasswordEntry& PasswordKeeper::entry(const std::string& prompt)
{
    if (!entry_)
        entry_ = readPassword(source_, prompt);
    return *entry_;
}

namespace {

using Attempt = std::function<ExchangeResult(const std::optional<std::string>& password, DeviceMessage* message)>;

ConfigureOutcome withPasswords(const MacAddress& mac, PasswordKeeper& passwords, const Attempt& attempt)
{
    ConfigureOutcome outcome;
    // One buffer for both attempts: a refusal without words keeps the earlier ones.
    DeviceMessage message{};
    outcome.result = attempt(std::nullopt, &message);
    if (outcome.result == ResultRefused) {
        clearProgress();
        const PasswordEntry& entry = passwords.entry("Password for " + macString(mac) + " (the default was refused): ");
        if (entry.status == PasswordEntry::Entered)
            outcome.result = attempt(entry.password, &message);
        else
            outcome.password = &entry;
    }
    if (outcome.result == ResultRefused)
        outcome.deviceMessage = decodeDeviceField(message.data(), message.size());
    return outcome;
}

} // namespace

ConfigureOutcome configureDevice(const NetConfigSettings& settings, bool rebootAfterwards, PasswordKeeper& passwords)
{
    const std::string& defaultPassword = passwords.defaultPassword();
    return withPasswords(settings.mac, passwords, [&](const std::optional<std::string>& password, DeviceMessage* message) {
        return setNetworkConfig(settings, password, defaultPassword, message, rebootAfterwards);
    });
}

ConfigureOutcome restartDevice(const MacAddress& mac, PasswordKeeper& passwords)
{
    const std::string& defaultPassword = passwords.defaultPassword();
    return withPasswords(mac, passwords, [&](const std::optional<std::string>& password, DeviceMessage* message) {
        // As every exchange: under the table lock, on the protocol socket.
        std::lock_guard lock(tableLock());
        return rebootDevice(protocolDatagrams(), mac, password.value_or(defaultPassword), message);
    });
}

bool deviceAnswers(std::uint32_t address, const std::string& progressPrefix)
{
    const Countdown countdown(progressPrefix, address, timing().probeLimit);
    return Pinger::rawPing(address);
}

bool deviceAnswersAfterChange(std::uint32_t address, const std::string& progressPrefix)
{
    std::this_thread::sleep_for(timing().settleAfterChange);
    return deviceAnswers(address, progressPrefix);
}

FailureReport failureReport(const ConfigureOutcome& outcome)
{
    FailureReport report{failureText(outcome.result), exitStatusFor(outcome.result)};
    if (outcome.password) {
        report.message += "; " + outcome.password->problem;
        // Nothing was sent with a password too long for the request.
        if (outcome.password->status == PasswordEntry::TooLong)
            report.exitStatus = ExitUsage;
    }
    return report;
}

std::string resultText(ExchangeResult result)
{
    switch (result) {
    case ResultOk: return "ok";
    case ResultNoReply: return "no reply";
    case ResultNetworkFailure: return "network failure";
    case ResultBadReply: return "bad reply";
    case ResultRefused: return "refused";
    }
    return "error " + std::to_string(static_cast<int>(result));
}

std::string failureText(ExchangeResult result)
{
    return resultText(result) + " (error code " + std::to_string(static_cast<int>(result)) + ")";
}

} // namespace quillmere::cli
