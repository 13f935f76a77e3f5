/*
 * Asks for a wait in milliseconds in a small modal dialog and hands back the number chosen, or
 * none. The state sits on the caller's stack; its address goes through DialogBoxParamW to the
 * dialog procedure, which reads `current` when the dialog opens and writes `chosen` on OK. A text
 * that gives no number keeps the dialog open with a balloon on the field, so the dialog ends with
 * IDOK only once `chosen` holds a value.
 */
#include "win32/quiet_wait_dialog.h"

#include <string>

#include <commctrl.h>

#include "platform/wide_text.h"
#include "presentation/quiet_wait_field.h"
#include "presentation/window_texts.h"
#include "protocol/timing.h"
#include "win32/modal_dialog.h"
#include "win32/resource_ids.h"
#include "win32/window_text.h"

namespace quillmere::win32 {

namespace {

struct QuietWaitState {
    std::chrono::milliseconds current;
    std::optional<std::chrono::milliseconds> chosen;
};

void startDialog(HWND dialog, const QuietWaitState& state)
{
    HWND steps = GetDlgItem(dialog, IDC_QUIET_WAIT_STEPS);
    // The range binds the arrows only; a number typed into the field is judged by
    // quietWaitFromText on OK.
    SendMessageW(steps, UDM_SETRANGE32, static_cast<WPARAM>(ShortestQuietWait.count()),
                 static_cast<LPARAM>(LongestQuietWait.count()));
    // A single entry that starts at second 0, so an arrow moves by QuietWaitStep however long it
    // is held down.
    UDACCEL step{0, static_cast<UINT>(QuietWaitStep.count())};
    SendMessageW(steps, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&step));
    // The buddy shows it: a plain number, as the field takes it back.
    SendMessageW(steps, UDM_SETPOS32, 0, static_cast<LPARAM>(state.current.count()));
    HWND field = GetDlgItem(dialog, IDC_QUIET_WAIT);
    SetFocus(field);
    // From 0 to -1 selects the whole text, so typing replaces the number.
    SendMessageW(field, EM_SETSEL, 0, -1);
}

// A text that is no number (one pasted, or none): the dialog stays, and the
// field says what it takes where the user is looking.
void refuse(HWND dialog)
{
    HWND field = GetDlgItem(dialog, IDC_QUIET_WAIT);
    MessageBeep(MB_ICONWARNING);
    // Sent instead of calling SetFocus, so that the dialog manager keeps its default button in
    // step; TRUE says that wParam is a control's handle.
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(field), TRUE);
    // Kept in a variable because the tip stores only a pointer, which must stay valid until
    // EM_SHOWBALLOONTIP has been sent.
    const std::wstring why =
        platform::wideText(fillIn(texts::QuietWaitNotANumber, {std::to_string(ShortestQuietWait.count()),
                                                               std::to_string(LongestQuietWait.count())}));
    EDITBALLOONTIP tip{sizeof(EDITBALLOONTIP), L"", why.c_str(), TTI_WARNING};
    SendMessageW(field, EM_SHOWBALLOONTIP, 0, reinterpret_cast<LPARAM>(&tip));
}

INT_PTR CALLBACK quietWaitDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* state = dialogState<QuietWaitState>(dialog, message, lParam);
    switch (message) {
    case WM_INITDIALOG: startDialog(dialog, *state); return FALSE; // the focus is on the field, its number selected
    case WM_COMMAND:
        return answerOkOrCancel(dialog, wParam, [&] {
            // Each OK overwrites `chosen`, so a refused text leaves it empty again.
            state->chosen = quietWaitFromText(windowText(GetDlgItem(dialog, IDC_QUIET_WAIT)));
            if (state->chosen)
                EndDialog(dialog, IDOK);
            else
                refuse(dialog);
        });
    }
    return FALSE;
}

} // namespace

std::optional<std::chrono::milliseconds> askQuietWait(HWND owner, std::chrono::milliseconds current)
{
    QuietWaitState state{current, std::nullopt};
    const INT_PTR ended = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_QUIET_WAIT), owner,
                                          quietWaitDialogProc, reinterpret_cast<LPARAM>(&state));
    // Cancel gives IDCANCEL and a dialog that could not be opened gives 0 or -1; both come back as
    // none.
    return ended == IDOK ? state.chosen : std::nullopt;
}

} // namespace quillmere::win32
