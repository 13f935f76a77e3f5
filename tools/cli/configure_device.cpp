#include "tools/cli/configure_device.h"

#include <thread>

#include "discovery/device_text.h"
#include "discovery/pinger.h"
#include "protocol/exchanges.h"
#include "protocol/timing.h"
#include "tools/cli/default_password.h"
#include "tools/cli/device_view.h"
#include "tools/cli/messages.h"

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

ConfigureOutcome configureDevice(const NetConfigSettings& settings, bool rebootAfterwards, PasswordKeeper& passwords)
{
    ConfigureOutcome outcome;
    // One buffer for both attempts: a refusal without words keeps the earlier ones.
    DeviceMessage message{};
    const std::string& defaultPassword = passwords.defaultPassword();
    outcome.result = setNetworkConfig(settings, std::nullopt, defaultPassword, &message, rebootAfterwards);
    if (outcome.result == ResultRefused) {
        const PasswordEntry& entry =
            passwords.entry("Password for " + macString(settings.mac) + " (the default was refused): ");
        if (entry.status == PasswordEntry::Entered)
            outcome.result = setNetworkConfig(settings, entry.password, defaultPassword, &message, rebootAfterwards);
        else
            outcome.password = &entry;
    }
    if (outcome.result == ResultRefused)
        outcome.deviceMessage = decodeDeviceField(message.data(), message.size());
    return outcome;
}

bool deviceAnswersAfterChange(std::uint32_t address)
{
    std::this_thread::sleep_for(timing().settleAfterChange);
    return Pinger::rawPing(address);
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
