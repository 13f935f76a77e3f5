/*
 * Lets the user pick the discovery adapter from a list in a modal dialog. The choice is prepared
 * before the dialog opens, its rows fill the list, and OK or a double-click hands the selected row
 * back to be accepted; Cancel leaves the profile untouched here.
 */
#include "win32/adapter_dialog.h"

#include "discovery/adapter_choice.h"
#include "platform/wide_text.h"
#include "win32/dialog_placement.h"
#include "win32/resource_ids.h"

namespace quillmere::win32 {

namespace {

struct AdapterDialogState {
    Profile& profile;
    AdapterChoice choice;
};

INT_PTR CALLBACK adapterDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null until WM_INITDIALOG stores the pointer, since some messages come before it; only the
    // command branch, which runs later, relies on it.
    auto* state = reinterpret_cast<AdapterDialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        centreOnOwner(dialog);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        state = reinterpret_cast<AdapterDialogState*>(lParam);
        HWND list = GetDlgItem(dialog, IDC_ADAPTERS);
        // The list index is later taken as the row number, so the rows must stay in this order.
        for (const AdapterRow& row : state->choice.rows)
            SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(platform::wideText(row.text).c_str()));
        SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(state->choice.selectedRow), 0);
        SetFocus(list);
        return FALSE; // the focus is set
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_ADAPTERS:
            if (HIWORD(wParam) != LBN_DBLCLK)
                return FALSE;
            [[fallthrough]];
        case IDOK: {
            const auto selected = static_cast<int>(SendDlgItemMessageW(dialog, IDC_ADAPTERS, LB_GETCURSEL, 0, 0));
            // With nothing selected, -1 is passed as the row.
            acceptAdapterChoice(state->profile, state->choice, selected == LB_ERR ? -1 : selected);
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

} // namespace

void runAdapterDialog(HWND owner, Profile& profile)
{
    AdapterDialogState state{profile, startAdapterChoice(profile)};
    DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_ADAPTER), owner, adapterDialogProc,
                    reinterpret_cast<LPARAM>(&state));
}

} // namespace quillmere::win32
