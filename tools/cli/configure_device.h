#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "protocol/exchange_result.h"
#include "protocol/message.h"
#include "tools/cli/password_input.h"

namespace quillmere::cli {

// The device password for retries: asked for the first time a device refuses
// the default one, then kept for the rest of the run.
class PasswordKeeper {
public:
    explicit PasswordKeeper(PasswordSource source) : source_(source) {}
    const PasswordEntry& entry(const std::string& prompt);

private:
    PasswordSource source_;
    std::optional<PasswordEntry> entry_;
};

struct ConfigureOutcome {
    ExchangeResult result = ResultOk;
    std::string deviceMessage;                 // the refusing device's own words, decoded; may be empty
    const PasswordEntry* password = nullptr;   // set when a password was needed but none could be had
};

// As the desktop program's Set IP Address: the default password first and,
// when the device refuses it, once more with the device's password.
ConfigureOutcome configureDevice(const NetConfigSettings& settings, bool rebootAfterwards,
                                 const std::string& defaultPassword, PasswordKeeper& passwords);

// After a change: the settle pause, then whether the device answers at `address`
// (network byte order) on port 80.
bool deviceAnswersAfterChange(std::uint32_t address);

// "no reply", "refused" ... for outcome lines.
std::string resultText(ExchangeResult result);

} // namespace quillmere::cli
