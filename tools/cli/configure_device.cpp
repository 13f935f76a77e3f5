/*
 * Carries one device's new settings, or its restart, to the shared exchange code and turns what
 * comes back into a message and an exit status. The exchange code calls back into a
 * TerminalFlowHost when it needs a password or has to wait, which keeps the prompt and the
 * progress line out of the exchanges. A PasswordKeeper has to outlive each outcome made with it,
 * because an outcome may point at the password entry it holds. A run makes the keeper first, then
 * configures or restarts, then asks for the report that fits the outcome.
 */
#include "tools/cli/configure_device.h"

#include "discovery/exchange_route.h"
#include "discovery/pinger.h"
#include "discovery/set_address_flow.h"
#include "presentation/change_steps.h"
#include "protocol/channel.h"
#include "protocol/exchanges.h"
#include "protocol/mac_address.h"
#include "protocol/timing.h"
#include "tools/cli/default_password.h"
#include "tools/cli/exit_codes.h"
#include "tools/cli/messages.h"
#include "tools/cli/progress.h"

namespace quillmere::cli {

// An empty default password is still a value and passes; only a missing one ends here, with the
// reason already reported.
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

// The first answer is kept even when no password came of it, so later devices get the same entry
// and no second prompt. The reference points into this keeper and holds only while the keeper
// lives and stays where it is.
const PasswordEntry& PasswordKeeper::entry(const std::string& prompt)
{
    if (!entry_)
        entry_ = readPassword(source_, prompt);
    return *entry_;
}

namespace {

// The terminal's side of the flow: the password asked once a run, the
// countdown on the progress line while the probe waits.
class TerminalFlowHost : public FlowHost {
public:
    TerminalFlowHost(const MacAddress& mac, PasswordKeeper& passwords, const ProbeAfterwards* probe = nullptr,
                     std::uint32_t address = 0)
        : mac_(mac), passwords_(passwords), probe_(probe), address_(address)
    {
    }

    // Returning nothing means there is no password to retry with. The entry is remembered in
    // missing_, so that outcomeOf can hand its reason to failureReport.
    std::optional<std::string> devicePassword() override
    {
        // The prompt needs the line to itself, so a progress text still standing there goes first.
        clearProgress();
        const PasswordEntry& entry = passwords_.entry("Password for " + macText(mac_) + " (the default was refused): ");
        if (entry.status == PasswordEntry::Entered)
            return entry.password;
        missing_ = &entry;
        return std::nullopt;
    }

    // Each path has to run `work` exactly once, since it does the step itself; this method only
    // puts something on the progress line around it.
    void wait(FlowStep step, const std::function<void()>& work) override
    {
        if (step == FlowStep::Probe && probe_) {
            // A named object, so that the countdown lasts until work() has returned.
            const Countdown countdown(probe_->progressPrefix, address_, timing().probeLimit);
            work();
        } else if (step == FlowStep::Search) {
            showProgress("No reply confirmed the change: looking for " + macText(mac_) + " \u2026");
            work();
            clearProgress();
        } else {
            work();
        }
    }

    void settingsTaken() override
    {
        // Both the probe and its function may be absent, and calling an empty std::function would
        // throw.
        if (probe_ && probe_->settingsTaken)
            probe_->settingsTaken();
    }

    const PasswordEntry* missingPassword() const { return missing_; }

private:
    MacAddress mac_;
    PasswordKeeper& passwords_;
    // Borrowed like the keeper above: both must outlive the host, which lasts for one call of
    // configureDevice or restartDevice.
    const ProbeAfterwards* probe_;
    std::uint32_t address_;
    const PasswordEntry* missing_ = nullptr;
};

// Leaves `change` and `answers` at their defaults. configureDevice fills them in afterwards; after
// restartDevice they say nothing.
ConfigureOutcome outcomeOf(const PasswordedOutcome& exchanges, const TerminalFlowHost& host)
{
    ConfigureOutcome outcome;
    outcome.result = exchanges.result();
    outcome.password = host.missingPassword();
    outcome.deviceMessage = refusalWords(exchanges);
    return outcome;
}

} // namespace

ConfigureOutcome configureDevice(const NetConfigSettings& settings, bool rebootAfterwards, PasswordKeeper& passwords,
                                 const ProbeAfterwards* probe)
{
    // `probe` serves twice: its contents feed the host's progress line, and its mere presence asks
    // the flow for the probe. The address is the new one from the settings, as the countdown is
    // for the device answering there.
    TerminalFlowHost host(settings.mac, passwords, probe, settings.ipAddress);
    const SetAddressRequest request{settings, passwords.defaultPassword(), rebootAfterwards, probe != nullptr};
    const SetAddressOutcome flowed = setDeviceAddress(request, host);
    ConfigureOutcome outcome = outcomeOf(flowed.exchanges, host);
    outcome.change = flowed.change;
    outcome.answers = flowed.answers;
    return outcome;
}

// The lambda is one attempt. Called without a password it sends the default one; called with one
// it sends that. The lock belongs to the attempt, so it is not held between two of them.
ConfigureOutcome restartDevice(const MacAddress& mac, PasswordKeeper& passwords)
{
    TerminalFlowHost host(mac, passwords);
    const std::string& defaultPassword = passwords.defaultPassword();
    const PasswordedOutcome exchanges = exchangeWithPasswords(
        [&](const std::optional<std::string>& password, DeviceMessage* message) {
            // As every exchange: under the table lock, on the protocol socket.
            std::lock_guard lock(tableLock());
            // With a route of 0 the socket keeps the aim it has.
            if (const std::uint32_t route = routeToDevice(mac); route != 0)
                aimRequestsAt(protocolDatagrams(), route);
            return rebootDevice(protocolDatagrams(), mac, password.value_or(defaultPassword), message);
        },
        host);
    return outcomeOf(exchanges, host);
}

bool deviceAnswers(std::uint32_t address, const std::string& progressPrefix, std::uint32_t route)
{
    const Countdown countdown(progressPrefix, address, timing().probeLimit);
    return Pinger::rawPing(address, route);
}

// The message grows while the status usually stays: a refusal with no password to retry gives the
// refusal's text, "; " and the password problem, under the refusal's exit status. Only a password
// that is too long changes the status, to ExitUsage.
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

// An empty return says only that the change is neither of these two endings, not that it
// succeeded.
std::optional<FailureReport> unconfirmedReport(ChangeOutcome change)
{
    if (change == ChangeOutcome::SetRestartUnconfirmed)
        return FailureReport{"the device took the settings but did not confirm its restart; if it does not answer "
                             "at its new address, restart it by hand (switch it off and on again)",
                             ExitRestartUnconfirmed};
    if (change == ChangeOutcome::Unknown)
        return FailureReport{"no reply confirmed the change, and the device did not answer when it was looked for "
                             "afterwards: whether it took the settings is not known; run '"
                                 + std::string(ProgramName)
                                 + " discover' to look for it, and set it again if it still has its old address",
                             ExitUnconfirmed};
    return std::nullopt;
}

} // namespace quillmere::cli
