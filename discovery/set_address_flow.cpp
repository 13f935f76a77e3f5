#include "discovery/set_address_flow.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "discovery/device_table.h"
#include "discovery/exchange_route.h"
#include "discovery/find_device.h"
#include "discovery/pinger.h"
#include "protocol/channel.h"
#include "protocol/exchanges.h"
#include "protocol/timing.h"

namespace quillmere {

PasswordedOutcome exchangeWithPasswords(const PasswordedExchange& exchange, FlowHost& host)
{
    PasswordedOutcome outcome;
    const auto attempt = [&](const std::optional<std::string>& password) {
        Attempt& made = outcome.attempts.emplace_back();
        host.wait(FlowStep::Exchange, [&] { made.result = exchange(password, &made.deviceMessage); });
        // Whatever the device sent, the words end inside the buffer.
        made.deviceMessage.back() = '\0';
    };
    attempt(std::nullopt);
    if (outcome.result() != ResultRefused)
        return outcome;
    if (const std::optional<std::string> password = host.devicePassword())
        attempt(password);
    return outcome;
}

namespace {

// A reply that was lost leaves open whether the device acted on the request;
// one that came back unreadable is the device's own answer.
bool unconfirmed(ExchangeResult result)
{
    return result == ResultNoReply;
}

bool hasSettings(const DeviceRecord& device, const NetConfigSettings& settings)
{
    return device.ipAddress == settings.ipAddress && device.subnetMask == settings.subnetMask
           && device.gateway == settings.gateway;
}

// The interface is the socket's, shared with the cycle: aimed under the lock
// the exchange holds.
void aimAtDevice(std::uint32_t route)
{
    if (route != 0)
        aimRequestsAt(protocolDatagrams(), route);
}

// What the device did with settings whose change no reply confirmed, as the
// search for it tells; the restart follows a change found taken.
// The restart, when one is sent, is one more attempt of `exchanges`.
ChangeOutcome confirmByMac(const SetAddressRequest& request, std::uint32_t route, const std::string& password,
                           FlowHost& host, PasswordedOutcome& exchanges)
{
    std::optional<DeviceRecord> found;
    host.wait(FlowStep::Search, [&] { found = findDeviceByMac(protocolDatagrams(), request.settings.mac); });
    if (!found)
        return ChangeOutcome::Unknown;
    if (!hasSettings(*found, request.settings))
        return ChangeOutcome::NotSet;
    if (!request.rebootAfterwards)
        return ChangeOutcome::Set;
    Attempt& attempt = exchanges.attempts.emplace_back();
    host.wait(FlowStep::Exchange, [&] {
        std::lock_guard lock(tableLock());
        aimAtDevice(route);
        attempt.result = rebootDevice(protocolDatagrams(), request.settings.mac, password, &attempt.deviceMessage);
    });
    attempt.deviceMessage.back() = '\0';
    return attempt.result == ResultOk ? ChangeOutcome::Set : ChangeOutcome::SetRestartUnconfirmed;
}

} // namespace

SetAddressOutcome setDeviceAddress(const SetAddressRequest& request, FlowHost& host)
{
    SetAddressOutcome outcome;
    const std::uint32_t route = routeToDevice(request.settings.mac);
    // Which of the two requests the last attempt's result answers.
    bool settingsConfirmed = false;
    std::string password;
    outcome.exchanges = exchangeWithPasswords(
        [&](const std::optional<std::string>& given, DeviceMessage* deviceMessage) {
            password = given.value_or(request.defaultPassword);
            // Both requests under one hold of the lock, as one exchange.
            std::lock_guard lock(tableLock());
            aimAtDevice(route);
            // On a slow link a restart repeated before its reply could come
            // back restarts the device again: the restart's first repeat
            // waits twice the time the change's reply took.
            std::chrono::milliseconds roundTrip{0};
            const ExchangeResult set = setNetworkConfig(protocolDatagrams(), request.settings, given,
                                                        request.defaultPassword, deviceMessage, false, &roundTrip);
            settingsConfirmed = set == ResultOk;
            if (!settingsConfirmed || !request.rebootAfterwards)
                return set;
            return rebootDevice(protocolDatagrams(), request.settings.mac, password, deviceMessage, roundTrip);
        },
        host);
    const ExchangeResult result = outcome.exchanges.result();
    if (result == ResultOk)
        outcome.change = ChangeOutcome::Set;
    else if (settingsConfirmed)
        outcome.change = ChangeOutcome::SetRestartUnconfirmed;
    else if (unconfirmed(result))
        outcome.change = confirmByMac(request, route, password, host, outcome.exchanges);
    if (outcome.change == ChangeOutcome::NotSet || outcome.change == ChangeOutcome::Unknown || !request.probe)
        return outcome;
    host.settingsTaken();
    // The device needs a moment on its new address before it answers there.
    host.wait(FlowStep::Settle, [] { std::this_thread::sleep_for(timing().settleAfterChange); });
    const std::uint32_t address = request.settings.ipAddress;
    bool answers = false;
    host.wait(FlowStep::Probe, [&] { answers = Pinger::rawPing(address, route); });
    outcome.answers = answers;
    return outcome;
}

void rediscoverKeeping(const DeviceRecord& changed)
{
    std::lock_guard lock(tableLock());
    deviceTable().clearAndRediscover(); // the worker's cycle waits for the lock
    deviceTable().addOrReplace(changed);
}

} // namespace quillmere
