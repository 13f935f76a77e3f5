// The main window's Assign Addresses: a range for the selected devices, sent
// device by device as Set IP Address sends one, with a progress that can be
// cancelled between devices and a summary that saves the command line's record.
#include "win32/main_window.h"

#include <commctrl.h>

#include "discovery/device_table.h"
#include "platform/ipv4.h"
#include "platform/wide_text.h"
#include "presentation/address_batch.h"
#include "presentation/window_texts.h"
#include "protocol/mac_address.h"
#include "settings/user_settings.h"
#include "win32/assign_addresses_dialog.h"
#include "win32/background_wait.h"
#include "win32/modal_dialog.h"
#include "win32/resource_ids.h"
#include "win32/save_file_dialog.h"
#include "win32/window_action_host.h"
#include "win32/window_text.h"

namespace quillmere::win32 {

namespace {

// Handles the modeless progress window. Its state is the host's cancelled flag, which it only ever
// sets; the batch learns of it through stopRequested.
INT_PTR CALLBACK progressDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* cancelled = dialogState<bool>(dialog, message, lParam);
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
        // Taken: the device in hand is finished first.
        *cancelled = true;
        // Disabling the button shows that the click was taken and prevents a second one.
        EnableWindow(GetDlgItem(dialog, IDCANCEL), FALSE);
        return TRUE;
    }
    return FALSE;
}

// The window's side of the batch: the device actions' boxes, password
// dialog and waits, owned by the progress, which the batch keeps up to date
// and whose Cancel it reads between devices. The main window takes no
// input meanwhile, as under a modal dialog.
class WindowBatchHost : public AddressBatchHost {
public:
    // The steps depend on each other: the progress window must exist before the bar, the waits and
    // the actions can refer to it. The main window is disabled by hand because a modeless dialog,
    // unlike a modal one, does not do that to its owner.
    WindowBatchHost(HWND mainWindow, std::size_t size) : mainWindow_(mainWindow)
    {
        // Returns at once, leaving the batch to run while the window shows. The dialog is given
        // the address of cancelled_, so this object has to outlive the window and stay where it
        // is.
        progress_ = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_ASSIGN_PROGRESS), mainWindow,
                                       progressDialogProc, reinterpret_cast<LPARAM>(&cancelled_));
        SendDlgItemMessageW(progress_, IDC_ASSIGN_BAR, PBM_SETRANGE32, 0, static_cast<LPARAM>(size));
        EnableWindow(mainWindow_, FALSE);
        ShowWindow(progress_, SW_SHOW);
        takeInputDuringWaits(progress_);
        actions_.emplace(progress_, mainWindow_);
    }
    ~WindowBatchHost() override
    {
        // Ends the waits' use of the progress window before that window is destroyed.
        takeInputDuringWaits(nullptr);
        // Enabled first, so that the activation goes back to it.
        EnableWindow(mainWindow_, TRUE);
        DestroyWindow(progress_);
    }
    // A copy would destroy the same window twice, and the dialog would still write to the first
    // object's flag.
    WindowBatchHost(const WindowBatchHost&) = delete;
    WindowBatchHost& operator=(const WindowBatchHost&) = delete;

    void wait(const std::function<void()>& work) override { actions_->wait(work); }
    void showMessage(const ActionMessage& message) override { actions_->showMessage(message); }
    bool askQuestion(const ActionMessage& message) override { return actions_->askQuestion(message); }
    std::optional<std::string> devicePassword(const DeviceRecord& device) override
    {
        return actions_->devicePassword(device);
    }
    void tableChanged() override { actions_->tableChanged(); }

    // Runs on the batch's own thread, which has no message loop of its own between devices, so
    // clicks waiting in the queue are handled here before the flag is read.
    bool stopRequested() override
    {
        // A click on Cancel or Escape since the last wait.
        MSG message;
        // The null window takes messages for every window of the thread, so repaints elsewhere are
        // handled too. PM_REMOVE takes each one off the queue, and the loop ends when it is empty.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                // The quit message has just been removed; posting it again lets the outer message
                // loop see it and end the program. Meanwhile it counts as a request to stop.
                PostQuitMessage(static_cast<int>(message.wParam));
                return true;
            }
            // Turns Escape, Tab and Enter into dialog actions; a message it has handled must not
            // be dispatched a second time.
            if (!IsDialogMessageW(progress_, &message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
        return cancelled_;
    }

    void deviceStarting(const RangeEntry& entry, std::size_t done) override
    {
        // The bar runs from 0 to the number of planned devices, so 2 done out of 5 fills two
        // fifths.
        SendDlgItemMessageW(progress_, IDC_ASSIGN_BAR, PBM_SETPOS, done, 0);
        showStep(texts::AssignProgress, entry);
    }

    void deviceConfirming(const RangeEntry& entry) override { showStep(texts::AssignConfirming, entry); }

    // Not part of the host interface: assignAddresses calls it itself after the batch has
    // returned.
    void finished(std::size_t done) { SendDlgItemMessageW(progress_, IDC_ASSIGN_BAR, PBM_SETPOS, done, 0); }

private:
    // `text` with the device's MAC and its new address.
    void showStep(const char* text, const RangeEntry& entry)
    {
        setItemText(
            progress_, IDC_ASSIGN_STEP,
            fillIn(text, {macText(entry.device.mac), platform::dottedQuadFromNetworkOrder(entry.settings.ipAddress)}));
        // Paints the new text now, as the work that follows may keep messages waiting.
        UpdateWindow(progress_);
    }

    HWND mainWindow_;
    HWND progress_ = nullptr;
    // Written by the dialog procedure and never reset, so a cancel holds for the rest of the
    // batch.
    bool cancelled_ = false;
    // Optional because it needs the progress window, which exists only once the constructor's body
    // has run.
    std::optional<WindowActionHost> actions_;
};

// Offers the records as CSV or as JSON lines. The text is built in the callback, since its form
// depends on the file type chosen there.
void saveRecords(HWND owner, const std::vector<ChangeRecord>& records)
{
    saveAs(
        owner, texts::SaveRecordCaption, {texts::CsvFilter, L"csv"}, {texts::JsonLinesFilter, L"jsonl"},
        [&](bool jsonLines) {
            if (!jsonLines)
                return changeRecordsCsv(records);
            std::string lines;
            for (const ChangeRecord& record : records)
                lines += changeRecordLine(record);
            return lines;
        },
        texts::RecordSaveFailed);
}

// Shows the outcome and lets it be saved. The batch is only read, and it lives in assignAddresses
// until this modal dialog ends.
INT_PTR CALLBACK summaryDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto* batch = dialogState<const BatchOutcome>(dialog, message, lParam);
    switch (message) {
    case WM_INITDIALOG: {
        std::string text =
            fillIn(texts::AssignSummary, {std::to_string(batch->succeeded), std::to_string(batch->size)});
        if (batch->stopped)
            text += std::string("\n") + texts::AssignCancelled;
        setItemText(dialog, IDC_ASSIGN_SUMMARY, text);
        std::string details;
        for (const ChangeRecord& record : batch->records)
            details += macText(record.mac) + " -> " + platform::dottedQuadFromNetworkOrder(record.planned.ipAddress)
                       + ": " + record.message + "\r\n";
        setItemText(dialog, IDC_ASSIGN_DETAILS, details);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        // The summary stays open after saving, so the record can be saved again in the other form.
        case IDC_SAVE_RECORD: saveRecords(dialog, batch->records); return TRUE;
        case IDOK:
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        }
    }
    return FALSE;
}

} // namespace

std::vector<DeviceRecord> MainWindow::selectedRecords() const
{
    std::vector<int> rows;
    // Starting at -1 includes row 0; each search begins after the row given and returns -1 when no
    // selected row is left. The rows therefore come out in ascending order.
    for (int row = ListView_GetNextItem(list_, -1, LVNI_SELECTED); row >= 0;
         row = ListView_GetNextItem(list_, row, LVNI_SELECTED))
        rows.push_back(row);
    return listedRecords(rows);
}

// Asks for a range, runs the batch under the progress window, then shows the summary. An empty
// selection or a cancelled range dialog ends it before anything is sent.
void MainWindow::assignAddresses()
{
    const std::vector<DeviceRecord> selected = selectedRecords();
    if (selected.empty())
        return;
    const std::optional<RangePlan> plan = askAddressRange(window_, selected, listedDevices());
    if (!plan)
        return;

    BatchOutcome batch;
    {
        // The inner scope destroys the host before the summary opens: the progress window is gone
        // and the main window enabled again by the time it becomes the summary's owner.
        WindowBatchHost host(window_, plan->entries.size());
        // The listed devices are fetched afresh, as the list may have changed while the range
        // dialog was open.
        batch = runAddressBatch(*plan, defaultDevicePassword(profile_), listedDevices(), host);
        host.finished(batch.size);
    }
    DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_ASSIGN_SUMMARY), window_, summaryDialogProc,
                    reinterpret_cast<LPARAM>(&batch));
    // Even one success makes listed addresses out of date, so the table is emptied and discovery
    // run again; with none, this is skipped.
    if (batch.succeeded > 0)
        wait([] { deviceTable().clearAndRediscover(); });
}

} // namespace quillmere::win32
