#pragma once

#include <windows.h>

namespace quillmere::win32 {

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
