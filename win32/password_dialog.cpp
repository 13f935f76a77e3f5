#include "win32/password_dialog.h"

#include "platform/wide_text.h"
#include "protocol/message.h"
#include "win32/background_wait.h"
#include "win32/modal_dialog.h"
#include "win32/resource_ids.h"

namespace quillmere::win32 {

namespace {

INT_PTR CALLBACK passwordDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* entered = dialogState<std::optional<std::string>>(dialog, message, lParam);
    switch (message) {
    case WM_INITDIALOG:
        // In UTF-16 units; the byte limit of the request is checked on OK.
        SendDlgItemMessageW(dialog, IDC_PASSWORD, EM_SETLIMITTEXT, MaxPasswordLength, 0);
        return TRUE; // the focus goes to the first tab stop, the field
    case WM_COMMAND:
        return answerOkOrCancel(dialog, wParam, [dialog, entered] {
            HWND field = GetDlgItem(dialog, IDC_PASSWORD);
            std::wstring typed(static_cast<std::size_t>(GetWindowTextLengthW(field)) + 1, L'\0');
            typed.resize(static_cast<std::size_t>(GetWindowTextW(field, typed.data(), static_cast<int>(typed.size()))));
            std::string password = platform::utf8Text(typed);
            SecureZeroMemory(typed.data(), typed.size() * sizeof(wchar_t));
            if (password.size() > MaxPasswordLength) {
                // Longer than the request carries: the user shortens it.
                SecureZeroMemory(password.data(), password.size());
                MessageBeep(MB_ICONWARNING);
                return;
            }
            *entered = std::move(password);
            EndDialog(dialog, IDOK);
        });
    }
    return FALSE;
}

} // namespace

std::optional<std::string> askDevicePassword(HWND owner)
{
    std::optional<std::string> password;
    // The normal pointer while the user types; the wait cursor is back for the retry.
    WaitCursorPause pause;
    DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_PASSWORD), owner, passwordDialogProc,
                    reinterpret_cast<LPARAM>(&password));
    return password;
}

} // namespace quillmere::win32
