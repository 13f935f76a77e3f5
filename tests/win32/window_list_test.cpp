// The list cases every window runs, here through the Windows window's own
// controls: the table filled and the worker's messages sent as the worker
// would, the user's steps done to the list view and the buttons, and what
// the controls show read back.
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include "discovery/device_table.h"
#include "platform/wide_text.h"
#include "settings/registry_profile.h"
#include "tests/support/device_list_cases.h"
#include "tests/support/engine_state.h"
#include "presentation/window_texts.h"
#include "presentation/window_timing.h"
#include "win32/main_window.h"
#include "win32/resource_ids.h"
#include "win32/win32_worker_host.h"

namespace quillmere {
namespace {

void pump()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// A main window as it opens, over an empty table. Left open when done: with
// no window manager on the test's display, Wine waits two seconds for one at
// every window closed, and the next case's window is a new one anyway.
class OpenWindow {
public:
    explicit OpenWindow(Profile& profile)
    {
        test::resetEngineState();
        windowTiming().refreshPause = std::chrono::milliseconds(0);
        // Never deleted, as in the program: a message may still reach it.
        window_ = new win32::MainWindow(profile);
        if (window_->create() == nullptr)
            throw std::runtime_error("the main window could not be made");
        list_ = GetDlgItem(window_->handle(), IDC_DEVICE_LIST);
        pump();
    }
    ~OpenWindow() { test::resetEngineState(); }
    OpenWindow(const OpenWindow&) = delete;
    OpenWindow& operator=(const OpenWindow&) = delete;

    void notifyFromList(UINT code, int column = 0)
    {
        NMLISTVIEW notice{};
        notice.hdr = {list_, static_cast<UINT_PTR>(IDC_DEVICE_LIST), code};
        notice.iItem = -1;
        notice.iSubItem = column;
        SendMessageW(window_->handle(), WM_NOTIFY, IDC_DEVICE_LIST, reinterpret_cast<LPARAM>(&notice));
    }

    void run(const test::ListStep& step)
    {
        HWND window = window_->handle();
        using enum test::ListAction;
        switch (step.action) {
        case Update:
            for (const DeviceRecord& record : test::listCaseRecords())
                deviceTable().addOrReplace(record);
            SendMessageW(window, win32::updateDiscoveryMessage(), 0, 0);
            break;
        case Finished:
            if (step.argument == 0)
                deviceTable().clearAndRediscover();
            SendMessageW(window, win32::finishedDiscoveryMessage(), 0, 0);
            break;
        case Refresh:
            SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDC_REFRESH, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(window, IDC_REFRESH)));
            break;
        case SortBy: notifyFromList(LVN_COLUMNCLICK, step.argument); break;
        case Select:
            // What a click does to the list view: a row's state, or on empty space none.
            if (step.argument < 0) {
                ListView_SetItemState(list_, -1, 0, LVIS_SELECTED);
            } else {
                ListView_SetItemState(list_, step.argument, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            }
            break;
        case EnsureSelected: notifyFromList(NM_SETFOCUS); break;
        }
        pump();
    }

    std::string cell(int row, int column) const
    {
        wchar_t text[256] = L"";
        ListView_GetItemText(list_, row, column, text, static_cast<int>(std::size(text)));
        return platform::utf8Text(text);
    }

    // Whether the hint shows: under the list, and as the status row's tip.
    bool hintShown()
    {
        HWND hint = GetDlgItem(window_->handle(), IDC_HINT);
        if (!IsWindowVisible(hint) || GetWindowTextLengthW(hint) == 0)
            return false;
        // Room taken from the list's bottom, above the buttons.
        RECT hintPlace, listPlace, buttonPlace;
        GetWindowRect(hint, &hintPlace);
        GetWindowRect(list_, &listPlace);
        GetWindowRect(GetDlgItem(window_->handle(), IDC_REFRESH), &buttonPlace);
        EXPECT_GE(hintPlace.top, listPlace.bottom);
        EXPECT_GT(hintPlace.bottom, hintPlace.top);
        EXPECT_LE(hintPlace.bottom, buttonPlace.top);
        return tipShown();
    }

    bool tipShown()
    {
        wchar_t text[1024] = L"";
        NMLVGETINFOTIPW tip{};
        tip.hdr = {list_, static_cast<UINT_PTR>(IDC_DEVICE_LIST), LVN_GETINFOTIPW};
        tip.pszText = text;
        tip.cchTextMax = static_cast<int>(std::size(text));
        tip.iItem = 0;
        SendMessageW(window_->handle(), WM_NOTIFY, IDC_DEVICE_LIST, reinterpret_cast<LPARAM>(&tip));
        return text[0] != L'\0';
    }

    test::ListState shown()
    {
        HWND window = window_->handle();
        test::ListState state{{},
                              ListView_GetNextItem(list_, -1, LVNI_SELECTED),
                              IsWindowEnabled(GetDlgItem(window, IDC_CONFIGURE))
                                  && IsWindowEnabled(GetDlgItem(window, IDC_SET_IP)),
                              hintShown()};
        const int rows = ListView_GetItemCount(list_);
        for (int row = 0; row < rows; ++row) {
            const std::string mac = cell(row, ColumnMac);
            if (!mac.empty())
                state.rows.push_back(static_cast<int>(std::strtol(mac.substr(mac.size() - 2).c_str(), nullptr, 16)));
            else
                state.rows.push_back(cell(row, ColumnAddress) == texts::Searching ? test::SearchingRow
                                                                                  : test::NothingFoundRow);
        }
        return state;
    }

private:
    win32::MainWindow* window_ = nullptr;
    HWND list_ = nullptr;
};

TEST(WindowList, EveryListCase)
{
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES | ICC_INTERNET_CLASSES};
    InitCommonControlsEx(&controls);
    RegistryProfile profile; // in the run's own Wine prefix
    for (const test::ListCase& c : test::listCases()) {
        OpenWindow window(profile);
        for (const test::ListStep& step : c.steps)
            window.run(step);
        const test::ListState state = window.shown();
        EXPECT_EQ(state.rows, c.expected.rows) << c.name;
        EXPECT_EQ(state.selected, c.expected.selected) << c.name;
        EXPECT_EQ(state.buttonsEnabled, c.expected.buttonsEnabled) << c.name;
        EXPECT_EQ(state.hint, c.expected.hint) << c.name;
    }
}

} // namespace
} // namespace quillmere
