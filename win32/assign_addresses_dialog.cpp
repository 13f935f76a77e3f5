/*
 * Asks for a range of addresses and previews the result for each selected device. The state lives
 * on the caller's stack for as long as the modal dialog runs; each change in a field plans the
 * whole range anew, and that plan drives the preview, the refusal text and the OK button. The plan
 * handed back on OK is therefore the one last previewed.
 */
#include "win32/assign_addresses_dialog.h"

#include <commctrl.h>

#include "platform/ipv4.h"
#include "platform/wide_text.h"
#include "presentation/device_columns.h"
#include "presentation/device_text.h"
#include "presentation/window_texts.h"
#include "protocol/mac_address.h"
#include "win32/address_control.h"
#include "win32/modal_dialog.h"
#include "win32/resource_ids.h"
#include "win32/window_text.h"

namespace quillmere::win32 {

namespace {

// The two lists are references, so the caller's vectors must outlive the dialog. The plan is
// replaced at each change, and accepted turns true only through an enabled OK.
struct RangeState {
    const std::vector<DeviceRecord>& selected;
    const std::vector<DeviceRecord>& listed;
    RangePlan plan;
    bool accepted = false;
};

constexpr int PreviewColumns = 4;
constexpr int PreviewWidths[PreviewColumns] = {110, 130, 90, 90}; // pixels at 100 %

void setCell(HWND preview, int row, int column, const std::string& text)
{
    // A local, writable copy, because the list view macro takes a non-const pointer; the text
    // needs to last only for the call.
    std::wstring wide = platform::wideText(text);
    ListView_SetItemText(preview, row, column, wide.data());
}

// Sets up the columns and one row for each selected device. Row i must stay device i, because
// updatePreview writes the new addresses by that index. The fourth column is left empty here.
void startPreview(HWND dialog, const RangeState& state)
{
    HWND preview = GetDlgItem(dialog, IDC_ASSIGN_PREVIEW);
    ListView_SetExtendedListViewStyle(preview, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    const char* headings[PreviewColumns] = {columnEntry(ColumnMac)->heading, columnEntry(ColumnName)->heading,
                                            texts::NowHeading, texts::NewHeading};
    // A DPI of 0 means the call failed; 96, the 100 % value, is used instead.
    const UINT dpi = GetDpiForWindow(dialog) != 0 ? GetDpiForWindow(dialog) : USER_DEFAULT_SCREEN_DPI;
    for (int column = 0; column < PreviewColumns; ++column) {
        std::wstring heading = platform::wideText(headings[column]);
        LVCOLUMNW entry{};
        entry.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        entry.fmt = LVCFMT_LEFT;
        // At 144 DPI the first column becomes 110 * 144 / 96 = 165 pixels wide.
        entry.cx = MulDiv(PreviewWidths[column], static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
        entry.pszText = heading.data();
        entry.iSubItem = column;
        ListView_InsertColumn(preview, column, &entry);
    }
    // The devices and their addresses now stay; only the new ones follow the fields.
    for (std::size_t i = 0; i < state.selected.size(); ++i) {
        const DeviceRecord& device = state.selected[i];
        const int row = static_cast<int>(i);
        LVITEMW item{};
        item.iItem = row;
        // Inserts a blank row; the cells, the first included, get their text afterwards.
        ListView_InsertItem(preview, &item);
        setCell(preview, row, 0, macText(device.mac));
        setCell(preview, row, 1, shownDeviceText(decodeDeviceField(device.name, sizeof device.name)));
        setCell(preview, row, 2, platform::dottedQuadFromNetworkOrder(device.ipAddress));
    }
}

// Plans from what the fields hold now, where an empty field counts as 0. It runs once at the start
// and then at each change, so a half-typed address is planned too and may show a refusal for a
// moment.
void updatePreview(HWND dialog, RangeState& state)
{
    const RangeRequest request{controlAddress(GetDlgItem(dialog, IDC_ASSIGN_START)),
                               controlAddress(GetDlgItem(dialog, IDC_ASSIGN_MASK)),
                               controlAddress(GetDlgItem(dialog, IDC_ASSIGN_GATEWAY))};
    state.plan = planRange(state.selected, request, state.listed);
    HWND preview = GetDlgItem(dialog, IDC_ASSIGN_PREVIEW);
    const bool refused = !state.plan.refusal.empty();
    // On a refusal the entries are not read and the column is cleared, so no address from an
    // earlier plan stays visible. Otherwise there must be an entry for each selected device, in
    // the same order.
    for (std::size_t i = 0; i < state.selected.size(); ++i)
        setCell(preview, static_cast<int>(i), 3,
                refused ? std::string()
                        : platform::dottedQuadFromNetworkOrder(state.plan.entries[i].settings.ipAddress));
    // An empty refusal clears the message left by an earlier one.
    setItemText(dialog, IDC_ASSIGN_REFUSAL, state.plan.refusal);
    // An empty plan keeps OK disabled as well, even though nothing was refused.
    EnableWindow(GetDlgItem(dialog, IDOK), !refused && !state.plan.entries.empty());
}

// The order matters: the preview's rows must exist before any address is written into them, and
// the fields must be filled before the first plan reads them.
void startDialog(HWND dialog, RangeState& state)
{
    const std::size_t count = state.selected.size();
    setItemText(dialog, IDC_ASSIGN_INTRODUCTION,
                count == 1 ? std::string(texts::AssignAddressesIntroductionOne)
                           : fillIn(texts::AssignAddressesIntroduction, {std::to_string(count)}));
    startPreview(dialog, state);
    // The first device's settings are where a range usually starts.
    startSettingsControls(dialog, {IDC_ASSIGN_START, IDC_ASSIGN_MASK, IDC_ASSIGN_GATEWAY},
                          state.selected.empty() ? DeviceRecord{} : state.selected.front());
    updatePreview(dialog, state);
}

INT_PTR CALLBACK rangeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* state = dialogState<RangeState>(dialog, message, lParam);
    switch (message) {
    case WM_INITDIALOG: startDialog(dialog, *state); return TRUE; // the focus goes to the start address
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_ASSIGN_START:
        case IDC_ASSIGN_MASK:
        case IDC_ASSIGN_GATEWAY:
            // Other notifications from the fields, such as focus changes, leave the plan as it is.
            if (HIWORD(wParam) == EN_CHANGE)
                updatePreview(dialog, *state);
            return TRUE;
        }
        return answerOkOrCancel(dialog, wParam, [&] {
            // Enter reaches OK even while it is disabled.
            if (!IsWindowEnabled(GetDlgItem(dialog, IDOK))) {
                // The beep tells the user that Enter was noticed; the dialog stays open with its
                // refusal text.
                MessageBeep(MB_ICONWARNING);
                return;
            }
            // Must be set before the dialog ends, as the caller goes by this flag and not by the
            // dialog's result.
            state->accepted = true;
            EndDialog(dialog, IDOK);
        });
    }
    return FALSE;
}

} // namespace

std::optional<RangePlan> askAddressRange(HWND owner, const std::vector<DeviceRecord>& selected,
                                         const std::vector<DeviceRecord>& listed)
{
    RangeState state{selected, listed, {}};
    DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_ASSIGN_ADDRESSES), owner, rangeDialogProc,
                    reinterpret_cast<LPARAM>(&state));
    // Covers Cancel and also a dialog that could not be opened, since accepted starts out false.
    if (!state.accepted)
        return std::nullopt;
    // The plan is a member of a local, which a plain return would copy; the move avoids that.
    return std::move(state.plan);
}

} // namespace quillmere::win32
