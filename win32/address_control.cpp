/*
 * Reads and writes IP address controls in network byte order and teaches their fields to take a
 * whole address from the clipboard. Each edit field inside a control is subclassed; on a paste it
 * parses the clipboard text, then fills the whole control, refuses with a balloon, or leaves the
 * paste to the control.
 */
#include "win32/address_control.h"

#include <optional>
#include <string>

#include <commctrl.h>

#include "platform/ipv4.h"
#include "platform/wide_text.h"
#include "presentation/address_paste.h"

namespace quillmere::win32 {

namespace {

constexpr UINT_PTR PasteSubclass = 1;

std::optional<std::string> clipboardText(HWND owner)
{
    // Failing to open the clipboard gives none, as does a clipboard without Unicode text; the
    // paste then takes its default course.
    if (!OpenClipboard(owner))
        return std::nullopt;
    std::optional<std::string> text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
            // Copied before the unlock, because the memory belongs to the clipboard.
            text = platform::utf8Text(wide);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

// The field keeps what it had and says why, where the user is looking.
void refusePaste(HWND field, const std::string& why)
{
    MessageBeep(MB_ICONWARNING);
    const std::wstring text = platform::wideText(why);
    EDITBALLOONTIP tip{sizeof(EDITBALLOONTIP), L"", text.c_str(), TTI_WARNING};
    SendMessageW(field, EM_SHOWBALLOONTIP, 0, reinterpret_cast<LPARAM>(&tip));
}

// The last parameter carries the mask control's handle, or 0 where a pasted mask has nowhere to
// go. Returning 0 swallows the paste; breaking out of the branch passes it on.
LRESULT CALLBACK fieldProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR maskControl)
{
    if (message == WM_PASTE) {
        if (const auto text = clipboardText(field)) {
            const AddressPaste paste = addressPaste(*text);
            if (!paste.refusal.empty()) {
                refusePaste(field, paste.refusal);
                return 0;
            }
            if (paste.address) {
                // The subclassed window is one of the control's fields, so its parent is the
                // control that takes the whole address.
                setControlAddress(GetParent(field), paste.address->address);
                if (paste.address->mask && maskControl != 0)
                    setControlAddress(reinterpret_cast<HWND>(maskControl), *paste.address->mask);
                return 0;
            }
        }
    } else if (message == WM_NCDESTROY) {
        // The subclass must come off before the field's window is gone; the message itself still
        // goes on below.
        RemoveWindowSubclass(field, fieldProc, PasteSubclass);
    }
    return DefSubclassProc(field, message, wParam, lParam);
}

BOOL CALLBACK subclassField(HWND field, LPARAM maskControl)
{
    SetWindowSubclass(field, fieldProc, PasteSubclass, static_cast<DWORD_PTR>(maskControl));
    // TRUE keeps the enumeration going to the next field.
    return TRUE;
}

} // namespace

std::uint32_t controlAddress(HWND control)
{
    DWORD address = 0;
    SendMessageW(control, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address));
    return platform::toNetworkOrder(address);
}

void setControlAddress(HWND control, std::uint32_t networkOrder)
{
    SendMessageW(control, IPM_SETADDRESS, 0, static_cast<LPARAM>(platform::toHostOrder(networkOrder)));
}

void acceptWholeAddressPastes(HWND control, HWND maskControl)
{
    EnumChildWindows(control, subclassField, reinterpret_cast<LPARAM>(maskControl));
}

void startSettingsControls(HWND dialog, SettingsControls ids, const DeviceRecord& device)
{
    setControlAddress(GetDlgItem(dialog, ids.address), device.ipAddress);
    setControlAddress(GetDlgItem(dialog, ids.subnetMask), device.subnetMask);
    setControlAddress(GetDlgItem(dialog, ids.gateway), device.gateway);
    acceptWholeAddressPastes(GetDlgItem(dialog, ids.address), GetDlgItem(dialog, ids.subnetMask));
    acceptWholeAddressPastes(GetDlgItem(dialog, ids.subnetMask), nullptr);
    acceptWholeAddressPastes(GetDlgItem(dialog, ids.gateway), nullptr);
}

} // namespace quillmere::win32
