#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "protocol/device_record.h"
#include "protocol/exchange_result.h"
#include "protocol/message.h"

namespace quillmere {

// The steps of a flow that wait on the network or the clock.
enum class FlowStep { Exchange, Search, Settle, Probe };

// What a flow asks of the program that runs it: the window, the command line
// or a test. Every call comes on the thread that started the flow.
class FlowHost {
public:
    virtual ~FlowHost() = default;

    // The device refused the default password: its own password, or none
    // when there is none to be had (the user cancelled, the input ended).
    virtual std::optional<std::string> devicePassword() = 0;

    // Runs a step that waits; returns once `work` has ended. A window runs it
    // off its own thread so that it keeps answering meanwhile.
    virtual void wait(FlowStep step, const std::function<void()>& work)
    {
        (void)step;
        work();
    }

    // The device took the new settings; the settle pause and the probe follow.
    virtual void settingsTaken() {}
};

// One exchange with the device and what it came to.
struct Attempt {
    ExchangeResult result = ResultOk;
    DeviceMessage deviceMessage{}; // a refusing device's own words, NUL-terminated; else empty
};

// The attempts of one exchange tried with passwords: the default password's,
// then the device password's when there was one to try.
struct PasswordedOutcome {
    std::vector<Attempt> attempts;

    ExchangeResult result() const { return attempts.back().result; }
    const Attempt& last() const { return attempts.back(); }
    bool retried() const { return attempts.size() > 1; }
};

// One exchange carrying `password`, or the default password when none is given.
using PasswordedExchange =
    std::function<ExchangeResult(const std::optional<std::string>& password, DeviceMessage* deviceMessage)>;

// The default password first and, when the device refuses it, once more with
// the host's devicePassword() if it has one. Each exchange runs as an
// Exchange step.
PasswordedOutcome exchangeWithPasswords(const PasswordedExchange& exchange, FlowHost& host);

struct SetAddressRequest {
    NetConfigSettings settings{};
    std::string defaultPassword;
    bool rebootAfterwards = false;
    bool probe = true; // afterwards, wait for the device to answer at its new address
};

// What a change came to, also when a reply to it was lost on the way.
enum class ChangeOutcome {
    Set,                   // the device confirmed the settings, and its restart when one was asked for
    SetRestartUnconfirmed, // the device has the settings; no reply confirmed its restart
    NotSet,                // it refused them, or it answers the search with its old settings
    Unknown,               // no reply confirmed them and it did not answer the search afterwards
};

struct SetAddressOutcome {
    PasswordedOutcome exchanges;
    ChangeOutcome change = ChangeOutcome::NotSet;
    std::optional<bool> answers; // whether the device answers on the web port; none when not probed
};

// Gives a device its address: the settings with the passwords as
// exchangeWithPasswords tries them. When no reply confirmed the settings, the
// device is looked for by its MAC (a Search step): one that answers with the
// new settings took them, and is then asked to restart when that was wanted.
// Once the device has the settings, the settle pause and, when wanted, the
// probe of the new address. Requests and probe go through the adapter the
// device answered on (routeToDevice).
SetAddressOutcome setDeviceAddress(const SetAddressRequest& request, FlowHost& host);

// After a change the device confirmed at its new address: a fresh discovery,
// with the device kept at its new settings, since it answered there (a
// device still restarting may not yet answer the discovery's request). Both
// windows then rebuild their lists. Waits for a running cycle to end.
void rediscoverKeeping(const DeviceRecord& changed);

} // namespace quillmere
