#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "discovery/set_address_flow.h"
#include "protocol/exchange_result.h"
#include "protocol/message.h"
#include "tools/cli/common_options.h"
#include "tools/cli/password_input.h"

namespace quillmere::cli {

// The passwords of a run: the default one, tried first, and the device
// password for retries, asked for the first time a device refuses the
// default one and then kept for the rest of the run.
class PasswordKeeper {
public:
    PasswordKeeper(std::string defaultPassword, PasswordSource source)
        : defaultPassword_(std::move(defaultPassword)), source_(source)
    {
    }
    // From the configuration options; none, with the reason reported, when
    // the default password cannot be had (then nothing must be sent).
    static std::optional<PasswordKeeper> fromOptions(const NetworkOptions& options);

    const std::string& defaultPassword() const { return defaultPassword_; }
    const PasswordEntry& entry(const std::string& prompt);

private:
    std::string defaultPassword_;
    PasswordSource source_;
    std::optional<PasswordEntry> entry_;
};

struct ConfigureOutcome {
    ExchangeResult result = ResultOk;          // the last exchange's
    ChangeOutcome change = ChangeOutcome::Set; // what the settings came to (configureDevice only)
    std::string deviceMessage;                 // the refusing device's own words, decoded; may be empty
    const PasswordEntry* password = nullptr;   // set when a password was needed but none could be had
    std::optional<bool> answers;               // the probe afterwards; none when not probed
};

// The wait for a device to answer at its new address once it took the settings.
struct ProbeAfterwards {
    std::string progressPrefix;          // before the countdown on the progress line
    std::function<void()> settingsTaken; // before the settle pause; may be empty
};

// The desktop program's Set IP Address flow with the terminal's passwords:
// the default password first and, when the device refuses it, once more with
// the device's password; then, with `probe`, the settle pause and the probe.
ConfigureOutcome configureDevice(const NetConfigSettings& settings, bool rebootAfterwards, PasswordKeeper& passwords,
                                 const ProbeAfterwards* probe = nullptr);

// A RebootRequest alone, with the passwords tried as configureDevice tries them.
ConfigureOutcome restartDevice(const MacAddress& mac, PasswordKeeper& passwords);

// Whether the device answers at `address` (network byte order) on the web
// port, counting down on the progress line meanwhile (after `progressPrefix`);
// the probe goes through `route` (routeToDevice) when given.
bool deviceAnswers(std::uint32_t address, const std::string& progressPrefix = "", std::uint32_t route = 0);

// The outcome of a failed exchange with `mac` for a person: "refused (error
// code 4)", the password problem when there was one; the exit status that goes with it.
struct FailureReport {
    std::string message;
    int exitStatus;
};
FailureReport failureReport(const ConfigureOutcome& outcome);

// For a change whose end no reply confirmed (the device has the settings but
// did not confirm its restart; or it is not known whether it took them): its
// exit status and what the user can do; none for any other change.
std::optional<FailureReport> unconfirmedReport(ChangeOutcome change);

} // namespace quillmere::cli
