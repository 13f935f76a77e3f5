/*
 * Shows one device's address, mask and gateway for editing and, on OK, has setIpAddress carry out
 * the change through a WindowActionHost. The state sits on runSetIpDialog's stack and reaches the
 * dialog procedure as the dialog's parameter. If nothing was sent, the dialog stays open with the
 * focus on the field to mend; otherwise it closes, and the new address is returned only when the
 * outcome says it was taken.
 */
#include "win32/set_ip_dialog.h"

#include <string>

#include "presentation/device_actions.h"
#include "presentation/device_text.h"
#include "protocol/mac_address.h"
#include "settings/user_settings.h"
#include "presentation/window_texts.h"
#include "win32/address_control.h"
#include "win32/background_wait.h"
#include "win32/modal_dialog.h"
#include "win32/resource_ids.h"
#include "win32/window_action_host.h"
#include "win32/window_text.h"

namespace quillmere::win32 {

namespace {

// The device is a copy, but `profile` and `listed` are references and must outlive the modal call.
struct SetIpState {
    DeviceRecord targetDevice;
    Profile& profile;
    const std::vector<DeviceRecord>& listed;
    std::optional<std::uint32_t> takenAddress;
};

// The settings are filled by position: address, mask, gateway, MAC. The first three come from the
// same function, so a swapped pair would still compile.
NetConfigSettings enteredSettings(HWND dialog, const MacAddress& mac)
{
    return NetConfigSettings{controlAddress(GetDlgItem(dialog, IDC_ADDRESS)),
                             controlAddress(GetDlgItem(dialog, IDC_SUBNET_MASK)),
                             controlAddress(GetDlgItem(dialog, IDC_GATEWAY)), mac};
}

void startDialog(HWND dialog, SetIpState& state)
{
    const DeviceRecord& device = state.targetDevice;
    const std::string product = shownDeviceText(productName(device));
    setWindowText(dialog, fillIn(texts::SetIpCaption, {product}));
    setItemText(dialog, IDC_PRODUCT, product);
    setItemText(dialog, IDC_MAC, macText(device.mac));
    startSettingsControls(dialog, {IDC_ADDRESS, IDC_SUBNET_MASK, IDC_GATEWAY}, device);
}

// Each OK builds a new request from what the controls hold at that moment, so mended fields are
// read afresh.
void onOk(HWND dialog, SetIpState& state)
{
    SetIpRequest request;
    request.device = state.targetDevice;
    request.entered = enteredSettings(dialog, state.targetDevice.mac);
    request.listed = state.listed;
    request.defaultPassword = defaultDevicePassword(state.profile);
    // Boxes raised during the change belong to this dialog, while the list update goes to the
    // window that owns it. Without the two optional callbacks this host opens no page and sets no
    // address first.
    WindowActionHost host(dialog, GetWindow(dialog, GW_OWNER));
    const SetIpOutcome outcome = setIpAddress(request, host);
    if (!outcome.sent) {
        // The dialog stays open for the settings to be mended.
        const int fields[] = {IDC_ADDRESS, IDC_SUBNET_MASK, IDC_GATEWAY};
        // `mend` serves as an index into `fields`, so its values must follow the array's order: 0
        // address, 1 mask, 2 gateway.
        SendMessageW(dialog, WM_NEXTDLGCTL,
                     reinterpret_cast<WPARAM>(GetDlgItem(dialog, fields[static_cast<int>(outcome.mend)])), TRUE);
        return;
    }
    // A change that was sent but not taken closes the dialog as well, and the caller then gets
    // none, as after Cancel.
    if (outcome.taken)
        state.takenAddress = request.entered.ipAddress;
    EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK setIpDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* state = dialogState<SetIpState>(dialog, message, lParam);
    switch (message) {
    case WM_INITDIALOG: startDialog(dialog, *state); return TRUE; // the focus goes to the first tab stop, the address
    case WM_SETCURSOR:
        if (setWaitCursorIfWaiting()) {
            // A dialog procedure's own return value only says that the message was handled; the
            // answer to WM_SETCURSOR goes through DWLP_MSGRESULT. Without it, default handling
            // could replace the wait cursor.
            SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
            return TRUE;
        }
        return FALSE;
    case WM_COMMAND: return answerOkOrCancel(dialog, wParam, [&] { onOk(dialog, *state); });
    }
    return FALSE;
}

} // namespace

std::optional<std::uint32_t> runSetIpDialog(HWND owner, const DeviceRecord& device, Profile& profile,
                                            const std::vector<DeviceRecord>& listed)
{
    SetIpState state{device, profile, listed, std::nullopt};
    DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_SET_IP), owner, setIpDialogProc,
                    reinterpret_cast<LPARAM>(&state));
    return state.takenAddress;
}

} // namespace quillmere::win32
