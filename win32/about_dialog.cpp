/*
 * Shows the modal About box, filling its caption and lines from the shared texts when the dialog
 * starts. The call returns once OK or Cancel has ended the dialog.
 */
#include "win32/about_dialog.h"

#include "quillmere_version.h"
#include "presentation/window_texts.h"
#include "win32/dialog_placement.h"
#include "win32/resource_ids.h"
#include "win32/window_text.h"

namespace quillmere::win32 {

namespace {

INT_PTR CALLBACK aboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG: {
        centreOnOwner(dialog);
        const std::string product = texts::ProductName;
        setWindowText(dialog, fillIn(texts::AboutCaption, {product}));
        setItemText(dialog, IDC_ABOUT_SUMMARY, fillIn(texts::AboutSummary, {product}));
        setItemText(dialog, IDC_ABOUT_PRODUCT, product);
        setItemText(dialog, IDC_ABOUT_COPYRIGHT, texts::Copyright);
        setItemText(dialog, IDC_ABOUT_VERSION, fillIn(texts::VersionLine, {ProgramVersion}));
        // TRUE lets the system give the focus to the first control that takes it.
        return TRUE;
    }
    case WM_COMMAND:
        // Escape and the caption's close button also arrive as IDCANCEL, so this one test covers
        // each way out.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

} // namespace

void runAboutDialog(HWND owner)
{
    DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_ABOUT), owner, aboutDialogProc, 0);
}

} // namespace quillmere::win32
