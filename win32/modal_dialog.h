#pragma once

#include <windows.h>

#include "win32/dialog_placement.h"

// What the procedures of the window's modal dialogs share.

namespace quillmere::win32 {

// The state a dialog was opened with (DialogBoxParamW's last argument),
// kept at WM_INITDIALOG, where the dialog is also centred over its owner;
// null for the few messages before it.
template <typename State>
State* dialogState(HWND dialog, UINT message, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        centreOnOwner(dialog);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    }
    return reinterpret_cast<State*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

// OK and Cancel in a modal dialog's WM_COMMAND: `onOk` for OK (Enter), which
// ends the dialog once what was entered is good, and the end of the dialog
// for Cancel (Escape, the close box). TRUE when the command was one of them.
template <typename OnOk>
INT_PTR answerOkOrCancel(HWND dialog, WPARAM wParam, OnOk onOk)
{
    switch (LOWORD(wParam)) {
    case IDOK: onOk(); return TRUE;
    case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
    }
    return FALSE;
}

} // namespace quillmere::win32
