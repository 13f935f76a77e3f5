#include "win32/set_ip_dialog.h"

#include <string>

#include "discovery/address_rules.h"
#include "discovery/device_table.h"
#include "discovery/set_address_flow.h"
#include "presentation/device_text.h"
#include "protocol/mac_address.h"
#include "settings/user_settings.h"
#include "ui/app_texts.h"
#include "win32/address_control.h"
#include "win32/background_wait.h"
#include "win32/dialog_placement.h"
#include "win32/password_dialog.h"
#include "win32/resource_ids.h"
#include "win32/win32_worker_host.h"
#include "win32/window_text.h"

namespace quillmere::win32 {

namespace {

struct SetIpState {
    DeviceRecord targetDevice;
    Profile& profile;
    const std::vector<DeviceRecord>& listed;
    bool hadNoAddress = false;
    SetIpResult result;
};

// The window's side of the flow: the password asked in its own dialog, every
// wait off this thread while the windows keep answering.
class WindowFlowHost : public FlowHost {
public:
    explicit WindowFlowHost(HWND owner) : owner_(owner) {}
    std::optional<std::string> devicePassword() override { return askDevicePassword(owner_); }
    void wait(FlowStep, const std::function<void()>& work) override { waitWhileAnswering(work); }

private:
    HWND owner_;
};

NetConfigSettings enteredSettings(HWND dialog, const MacAddress& mac)
{
    return NetConfigSettings{controlAddress(GetDlgItem(dialog, IDC_ADDRESS)),
                             controlAddress(GetDlgItem(dialog, IDC_SUBNET_MASK)),
                             controlAddress(GetDlgItem(dialog, IDC_GATEWAY)), mac};
}

// False when the settings break a hard rule, or a soft one the user does not
// want to send; the focus is then where to mend it.
bool addressRulesAllowSending(HWND dialog, const SetIpState& state)
{
    const std::vector<AddressProblem> problems =
        addressProblems(enteredSettings(dialog, state.targetDevice.mac), state.listed);
    if (problems.empty())
        return true;
    const AddressProblem& first = problems.front();
    if (first.hard()) {
        showProgramMessage(dialog, first.message);
    } else {
        std::string lines;
        for (const AddressProblem& problem : problems)
            lines += (lines.empty() ? "" : "\n") + problem.message;
        if (askProgramQuestion(dialog, fillIn(texts::SendAnyway, {lines})))
            return true;
    }
    int culprit = IDC_ADDRESS;
    if (first.rule == AddressRule::MaskNotContiguous)
        culprit = IDC_SUBNET_MASK;
    else if (first.rule == AddressRule::GatewayIsAddress || first.rule == AddressRule::GatewayOutsideSubnet)
        culprit = IDC_GATEWAY;
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, culprit)), TRUE);
    return false;
}

// Sends the settings and shows why when they were not taken; whether the
// device then answers at its new address, none when not probed.
std::optional<bool> applySettings(HWND dialog, SetIpState& state)
{
    SetAddressRequest request;
    request.settings = enteredSettings(dialog, state.targetDevice.mac);
    state.targetDevice.ipAddress = state.result.newAddress = request.settings.ipAddress;
    state.targetDevice.subnetMask = request.settings.subnetMask;
    state.targetDevice.gateway = request.settings.gateway;
    request.rebootAfterwards = !state.hadNoAddress;
    request.defaultPassword = defaultDevicePassword(state.profile);

    WindowFlowHost host(dialog);
    const SetAddressOutcome outcome = setDeviceAddress(request, host);
    const ExchangeResult result = outcome.exchanges.result();
    state.result.applySucceeded =
        outcome.change == ChangeOutcome::Set || outcome.change == ChangeOutcome::SetRestartUnconfirmed;
    switch (outcome.change) {
    case ChangeOutcome::Set: break;
    case ChangeOutcome::SetRestartUnconfirmed: showProgramMessage(dialog, texts::RestartUnconfirmed); break;
    case ChangeOutcome::Unknown: showProgramMessage(dialog, texts::ChangeUnconfirmed); break;
    case ChangeOutcome::NotSet:
        if (result != ResultRefused)
            showProgramMessage(dialog, fillIn(texts::SetIpFailed, {std::to_string(static_cast<int>(result))}));
        else if (outcome.exchanges.retried()) // refused once only: the user cancelled the password
            showProgramMessage(
                dialog, fillIn(texts::SetIpRefused, {std::to_string(static_cast<int>(result)),
                                                     shownDeviceText(outcome.exchanges.last().deviceMessage.data())}));
        break;
    }
    return outcome.answers;
}

void startDialog(HWND dialog, SetIpState& state)
{
    const DeviceRecord& device = state.targetDevice;
    state.hadNoAddress = device.ipAddress == 0;
    const std::string product = shownDeviceText(productName(device));
    setWindowText(dialog, fillIn(texts::SetIpCaption, {product}));
    setItemText(dialog, IDC_PRODUCT, product);
    setItemText(dialog, IDC_MAC, macText(device.mac));
    setControlAddress(GetDlgItem(dialog, IDC_ADDRESS), device.ipAddress);
    setControlAddress(GetDlgItem(dialog, IDC_SUBNET_MASK), device.subnetMask);
    setControlAddress(GetDlgItem(dialog, IDC_GATEWAY), device.gateway);
    // "10.0.0.5/24" pasted into the address gives the mask too.
    acceptWholeAddressPastes(GetDlgItem(dialog, IDC_ADDRESS), GetDlgItem(dialog, IDC_SUBNET_MASK));
    acceptWholeAddressPastes(GetDlgItem(dialog, IDC_SUBNET_MASK), nullptr);
    acceptWholeAddressPastes(GetDlgItem(dialog, IDC_GATEWAY), nullptr);
}

void onOk(HWND dialog, SetIpState& state)
{
    // Before anything is sent; the dialog stays open for the settings to be mended.
    if (!addressRulesAllowSending(dialog, state))
        return;
    {
        WaitCursor wait;
        const std::optional<bool> answers = applySettings(dialog, state);
        if (answers == true) {
            waitWhileAnswering([&state] { rediscoverKeeping(state.targetDevice); });
            // The list shows the kept device even if no reply follows.
            PostMessageW(GetWindow(dialog, GW_OWNER), updateDiscoveryMessage(), 0, 0);
        } else if (answers == false)
            showProgramMessage(dialog, texts::NotResponding);
    }
    state.result.accepted = true;
    EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK setIpDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* state = reinterpret_cast<SetIpState*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        centreOnOwner(dialog);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        startDialog(dialog, *reinterpret_cast<SetIpState*>(lParam));
        return TRUE; // the focus goes to the first tab stop, the address
    case WM_SETCURSOR:
        if (setWaitCursorIfWaiting()) {
            SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
            return TRUE;
        }
        return FALSE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            onOk(dialog, *state);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

} // namespace

SetIpResult runSetIpDialog(HWND owner, const DeviceRecord& device, Profile& profile,
                           const std::vector<DeviceRecord>& listed)
{
    SetIpState state{device, profile, listed, false, {}};
    DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_SET_IP), owner, setIpDialogProc,
                    reinterpret_cast<LPARAM>(&state));
    return state.result;
}

} // namespace quillmere::win32
