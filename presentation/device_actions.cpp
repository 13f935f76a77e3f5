/*
 * Carries out the two device actions of the main window and leaves dialogs, waiting and the
 * browser to the host it is given. setIpAddress checks the entered settings, runs the set-address
 * flow through an ActionFlowHost adapter, then turns the flow's outcome into messages and, if the
 * device answers, a rediscovery. configureDevice makes sure there is an address, probes it and
 * opens the page. Work that blocks on the network is handed to the host's wait, and its result
 * comes back through captured locals.
 */
#include "presentation/device_actions.h"

#include "discovery/address_rules.h"
#include "discovery/device_page.h"
#include "discovery/exchange_route.h"
#include "discovery/host_at_address.h"
#include "discovery/pinger.h"
#include "discovery/set_address_flow.h"
#include "presentation/device_text.h"
#include "presentation/program_texts.h"

namespace quillmere {

namespace {

ActionMessage message(ActionText id, std::string_view text, std::initializer_list<std::string> values = {})
{
    return {id, fillIn(text, values)};
}

// The set-address flow's questions, passed on to the window.
class ActionFlowHost : public FlowHost {
public:
    ActionFlowHost(ActionHost& host, const DeviceRecord& device) : host_(host), device_(device) {}
    std::optional<std::string> devicePassword() override { return host_.devicePassword(device_); }
    // The flow's step is ignored: each wait looks the same to the window.
    void wait(FlowStep, const std::function<void()>& work) override { host_.wait(work); }

private:
    // Both are references, so the adapter must not outlive the host or the request's device;
    // setIpAddress keeps it on its stack for one flow.
    ActionHost& host_;
    const DeviceRecord& device_;
};

AddressField fieldToMend(AddressRule rule)
{
    switch (rule) {
    case AddressRule::MaskNotContiguous: return AddressField::SubnetMask;
    case AddressRule::GatewayIsAddress:
    case AddressRule::GatewayOutsideSubnet: return AddressField::Gateway;
    // The remaining rules, among them a clash with another host, are mended at the address itself.
    default: return AddressField::Address;
    }
}

// Whether the settings may be sent: the first problem's field when not.
std::optional<AddressField> checkAddressRules(const SetIpRequest& request, ActionHost& host)
{
    std::vector<AddressProblem> problems = addressProblems(request.entered, request.listed);
    // Looking at the front alone is enough because hard problems come first. With a hard one the
    // settings will not be sent, so the connection attempt and its wait are spared.
    if (problems.empty() || !problems.front().hard()) {
        // A host the list cannot show may have the address: it answers a connection attempt.
        std::optional<AddressProblem> answering;
        // The lambda writes to a local by reference, which works because wait returns only when
        // the work has ended.
        host.wait([&] { answering = hostAtAddress(request.entered, request.device.ipAddress, request.listed); });
        if (answering)
            problems.push_back(std::move(*answering));
    }
    if (problems.empty())
        return std::nullopt;
    const AddressProblem& first = problems.front();
    if (first.hard()) {
        host.showMessage({ActionText::AddressRule, first.message});
        return fieldToMend(first.rule);
    }
    // Soft problems only (hard ones come first): all of them in one question.
    std::string lines;
    // The newline goes before each sentence but the first, so two problems give two lines with no
    // blank one at the end.
    for (const AddressProblem& problem : problems)
        lines += (lines.empty() ? "" : "\n") + problem.message;
    if (host.askQuestion(message(ActionText::SendAnyway, texts::SendAnyway, {lines})))
        return std::nullopt;
    // The first problem decides the field. A host found by the connection attempt was appended
    // last, so it decides only when the rules found nothing else.
    return fieldToMend(first.rule);
}

// Why settings the device does not have were not taken; none for a refusal
// the user ended by cancelling the password, which needs no message.
std::optional<ActionMessage> notSetMessage(const PasswordedOutcome& exchanges)
{
    const ExchangeResult result = exchanges.result();
    const std::string code = std::to_string(static_cast<int>(result));
    if (result == ResultPasswordTooLong) {
        const std::string longest = std::to_string(MaxPasswordLength);
        // retried() tells which password was too long: the one the user entered after a refusal,
        // or the default one, which was the first to be tried.
        return exchanges.retried()
                   ? message(ActionText::PasswordTooLong, texts::PasswordTooLong, {longest})
                   : message(ActionText::DefaultPasswordTooLong, texts::DefaultPasswordTooLong, {longest});
    }
    if (result != ResultRefused)
        return message(ActionText::SetIpFailed, texts::SetIpFailed, {code});
    if (!exchanges.retried())
        return std::nullopt;
    const DeviceMessage& words = exchanges.last().deviceMessage;
    // Decoding comes first, as escapeControls works on text, not on the device's raw field.
    return message(ActionText::SetIpRefused, texts::SetIpRefused,
                   {code, escapeControls(decodeDeviceField(words.data(), words.size()))});
}

} // namespace

void configureDevice(const DeviceRecord& device, ConfigureHost& host)
{
    std::uint32_t address = device.ipAddress;
    if (address == 0) {
        const std::optional<std::uint32_t> given = host.setAddressFirst(device);
        if (!given)
            return;
        // The record is const and still holds 0, so the probe and the page must use this local
        // value.
        address = *given;
    }
    const std::uint32_t route = routeToDevice(device.mac);
    bool answers = false;
    host.wait([&] { answers = Pinger::rawPing(address, route); });
    // The page is opened only after a probe has succeeded; otherwise the user gets a message and
    // no browser starts.
    if (!answers) {
        host.showMessage(message(ActionText::NotResponding, texts::NotResponding));
        return;
    }
    const std::string url = devicePageUrl(address);
    if (!host.openUrl(url))
        host.showMessage(message(ActionText::NoBrowser, texts::NoBrowser, {url}));
}

SetIpOutcome setIpAddress(const SetIpRequest& request, ActionHost& host)
{
    SetIpOutcome outcome;
    // Before anything is sent.
    if (const std::optional<AddressField> mend = checkAddressRules(request, host)) {
        outcome.mend = *mend;
        return outcome;
    }
    // Set before the exchange and kept even if the change then fails; from here on mend has no
    // meaning, and taken tells whether it worked.
    outcome.sent = true;

    // The device as it should look after the change, for the rediscovery to keep in the list under
    // its new address.
    DeviceRecord changed = request.device;
    changed.ipAddress = request.entered.ipAddress;
    changed.subnetMask = request.entered.subnetMask;
    changed.gateway = request.entered.gateway;
    SetAddressRequest flowRequest;
    flowRequest.settings = request.entered;
    // The MAC comes from the device the dialog was opened for, replacing whatever the entered
    // settings carry.
    flowRequest.settings.mac = request.device.mac;
    flowRequest.defaultPassword = request.defaultPassword;
    // A device without an address takes one without a restart.
    flowRequest.rebootAfterwards = request.device.ipAddress != 0;

    ActionFlowHost flowHost(host, request.device);
    const SetAddressOutcome flowed = setDeviceAddress(flowRequest, flowHost);
    switch (flowed.change) {
    case ChangeOutcome::Set: break;
    case ChangeOutcome::SetRestartUnconfirmed:
        host.showMessage(message(ActionText::RestartUnconfirmed, texts::RestartUnconfirmed));
        break;
    case ChangeOutcome::Unknown:
        host.showMessage(message(ActionText::ChangeUnconfirmed, texts::ChangeUnconfirmed));
        break;
    case ChangeOutcome::NotSet:
        if (const std::optional<ActionMessage> why = notSetMessage(flowed.exchanges))
            host.showMessage(*why);
        break;
    }
    // An unknown outcome counts as not taken, but the probe's answer below is acted on all the
    // same.
    outcome.taken = flowed.change == ChangeOutcome::Set || flowed.change == ChangeOutcome::SetRestartUnconfirmed;
    // Compared with true and false separately: when the flow has no probe result, neither branch
    // runs, so there is no rediscovery and no message.
    if (flowed.answers == true) {
        host.wait([&] { rediscoverKeeping(changed); });
        // The list shows the kept device even if no reply follows.
        host.tableChanged();
    } else if (flowed.answers == false) {
        host.showMessage(message(ActionText::NotResponding, texts::NotResponding));
    }
    return outcome;
}

} // namespace quillmere
