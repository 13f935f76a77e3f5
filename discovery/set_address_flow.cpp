#include "discovery/set_address_flow.h"

#include <mutex>
#include <thread>

#include "discovery/device_table.h"
#include "discovery/exchange_route.h"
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

SetAddressOutcome setDeviceAddress(const SetAddressRequest& request, FlowHost& host)
{
    SetAddressOutcome outcome;
    const std::uint32_t route = routeToDevice(request.settings.mac);
    outcome.exchanges = exchangeWithPasswords(
        [&](const std::optional<std::string>& password, DeviceMessage* deviceMessage) {
            // The interface is the socket's, shared with the cycle: aimed under the lock the exchange holds.
            std::lock_guard lock(tableLock());
            if (route != 0)
                aimRequestsAt(protocolDatagrams(), route);
            return setNetworkConfig(request.settings, password, request.defaultPassword, deviceMessage,
                                    request.rebootAfterwards);
        },
        host);
    if (outcome.exchanges.result() != ResultOk || !request.probe)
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
    deviceTable().clearAndRediscover();  // the worker's cycle waits for the lock
    deviceTable().addOrReplace(changed);
}

} // namespace quillmere
