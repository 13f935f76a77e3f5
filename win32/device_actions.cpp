// The main window's device actions: Configure and Set IP Address as the
// presentation layer sequences them, the row menu, copying and saving the
// list, and the search's wait. Each action works on its own copy of the
// current device, which a rebuild behind an open dialog may replace.
#include "win32/main_window.h"

#include <numeric>

#include <commctrl.h>

#include "discovery/device_table.h"
#include "platform/wide_text.h"
#include "presentation/device_actions.h"
#include "presentation/device_json.h"
#include "presentation/device_list_export.h"
#include "presentation/window_texts.h"
#include "protocol/timing.h"
#include "settings/user_settings.h"
#include "win32/background_wait.h"
#include "win32/quiet_wait_dialog.h"
#include "win32/resource_ids.h"
#include "win32/save_file_dialog.h"
#include "win32/set_ip_dialog.h"
#include "win32/table_access.h"
#include "win32/window_action_host.h"
#include "win32/window_text.h"

namespace quillmere::win32 {

void MainWindow::configureDevice()
{
    // The action's own copy: a rebuild during its waits changes the list.
    const std::optional<DeviceRecord> device = devices_.currentRecord(*this);
    if (!device)
        return;
    WindowActionHost host(window_, window_, urlOpener_, [this](const DeviceRecord& target) {
        return runSetIpDialog(window_, target, profile_, listedDevices());
    });
    quillmere::configureDevice(*device, host);
}

void MainWindow::onSetIpAddress()
{
    ensureRowSelected();
    if (const std::optional<DeviceRecord> device = devices_.currentRecord(*this))
        runSetIpDialog(window_, *device, profile_, listedDevices());
}

std::vector<DeviceRecord> MainWindow::listedDevices() const
{
    // What the address rules look at: who has which address.
    std::vector<DeviceRecord> listed;
    for (const DeviceRow& row : devices_.rows()) {
        if (row.device == nullptr)
            continue;
        DeviceRecord& record = listed.emplace_back();
        record.mac = row.device->mac;
        record.ipAddress = row.device->ipAddress;
    }
    return listed;
}

void MainWindow::showRowMenu(POINT screen, bool fromKeyboard)
{
    // The row under the pointer (or, from the keyboard, the selected row)
    // becomes the selected one, which the device actions act on; a click on
    // one of several selected rows keeps them all.
    int row = devices_.selectedRow();
    if (fromKeyboard) {
        RECT place{};
        ListView_GetItemRect(list_, std::max(row, 0), &place, LVIR_LABEL);
        screen = POINT{place.left, place.bottom};
        ClientToScreen(list_, &screen);
    } else {
        LVHITTESTINFO hit{};
        hit.pt = screen;
        ScreenToClient(list_, &hit.pt);
        row = ListView_HitTest(list_, &hit);
        if (row >= 0 && (ListView_GetItemState(list_, row, LVIS_SELECTED) & LVIS_SELECTED) == 0) {
            dropSelection();
            devices_.select(row);
            showSelection();
        }
    }
    const DeviceRow* shown = shownRow(row);
    const bool onDevice = shown != nullptr && shown->device != nullptr;
    const auto enabledIf = [](bool enabled) {
        return static_cast<UINT>(MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED));
    };
    const auto enabledButton = [this](int id) { return IsWindowEnabled(GetDlgItem(window_, id)) != FALSE; };

    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, enabledIf(onDevice), IDM_COPY_ADDRESS, platform::wideText(texts::CopyIpAddress).c_str());
    AppendMenuW(menu, enabledIf(onDevice), IDM_COPY_MAC, platform::wideText(texts::CopyMacAddress).c_str());
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, enabledIf(onDevice && enabledButton(IDC_CONFIGURE)), IDM_CONFIGURE,
                platform::wideText(texts::ConfigureMenuItem).c_str());
    AppendMenuW(menu, enabledIf(onDevice && enabledButton(IDC_SET_IP)), IDM_SET_IP,
                platform::wideText(texts::SetIpMenuItem).c_str());
    // The selected devices, one or several, as Set IP Address is enabled.
    AppendMenuW(menu, enabledIf(onDevice && enabledButton(IDC_SET_IP)), IDM_ASSIGN_ADDRESSES,
                platform::wideText(texts::AssignAddressesMenuItem).c_str());
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, enabledIf(devices_.status() == StatusRow::None && devices_.rowCount() > 0), IDM_SAVE_LIST,
                platform::wideText(texts::SaveListAs).c_str());
    // Anywhere in the list: "No devices found." calls for it most.
    AppendMenuW(menu, MF_STRING, IDM_QUIET_WAIT, platform::wideText(texts::QuietWaitMenuItem).c_str());
    const auto chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, window_, nullptr);
    DestroyMenu(menu);
    if (chosen != 0)
        SendMessageW(window_, WM_COMMAND, static_cast<WPARAM>(chosen), 0);
}

void MainWindow::chooseQuietWait()
{
    const std::optional<std::chrono::milliseconds> wait = askQuietWait(window_, timing().quietWait);
    if (!wait)
        return;
    storeQuietWaitSetting(profile_, *wait);
    // Searching from here on; a running cycle may hold the table a while yet.
    devices_.refreshing();
    showList();
    // A cycle reads the wait under the table lock, which it holds until it ends.
    underTableLock([&] {
        timing().quietWait = *wait;
        return true;
    });
    onRefresh();
}

void MainWindow::copyToClipboard(const std::string& text)
{
    if (text.empty() || !OpenClipboard(window_))
        return;
    const std::wstring wide = platform::wideText(text);
    EmptyClipboard();
    if (HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t))) {
        std::copy_n(wide.c_str(), wide.size() + 1, static_cast<wchar_t*>(GlobalLock(copy)));
        GlobalUnlock(copy);
        if (SetClipboardData(CF_UNICODETEXT, copy) == nullptr)
            GlobalFree(copy);
    }
    CloseClipboard();
}

void MainWindow::saveListAs()
{
    // CSV first, as on Linux; JSON carries the rows' whole records as the table holds them now.
    saveAs(
        window_, texts::SaveListCaption, {texts::CsvFilter, L"csv"}, {texts::JsonFilter, L"json"},
        [this](bool json) { return json ? jsonText(deviceListJson(listedRecords())) : deviceListCsv(devices_.rows()); },
        texts::SaveFailed);
}

std::vector<DeviceRecord> MainWindow::listedRecords(const std::vector<int>& rows) const
{
    const std::vector<DeviceRecord> stored = underTableLock([] {
        std::vector<DeviceRecord> records;
        deviceTable().forEachDevice([&](const DeviceView& device) { records.push_back(recordOf(device)); });
        return records;
    });
    std::vector<DeviceRow> chosen;
    for (int row : rows)
        if (const DeviceRow* shown = shownRow(row))
            chosen.push_back(*shown);
    return recordsOfRows(chosen, stored);
}

std::vector<DeviceRecord> MainWindow::listedRecords() const
{
    std::vector<int> rows(static_cast<std::size_t>(devices_.rowCount()));
    std::iota(rows.begin(), rows.end(), 0);
    return listedRecords(rows);
}

} // namespace quillmere::win32
