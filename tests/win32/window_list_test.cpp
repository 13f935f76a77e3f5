// The list cases every window runs, here through the Windows window's own
// controls: the table filled and the worker's messages sent as the worker
// would, the user's steps done to the list view and the buttons, and what
// the controls show read back.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <functional>
#include <utility>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include "discovery/device_table.h"
#include "discovery/worker.h"
#include "platform/ipv4.h"
#include "platform/wide_text.h"
#include "protocol/timing.h"
#include "settings/registry_profile.h"
#include "settings/user_settings.h"
#include "presentation/change_record.h"
#include "tests/support/device_record_builder.h"
#include "tests/support/isolation.h"
#include "tests/support/range_devices.h"
#include "tests/support/silent_worker_host.h"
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

// Answers dialogs from inside their own modal loops, one after another: a
// thread timer looks for the next, as a dialog blocks the test's thread.
class DialogScript {
public:
    struct Step {
        std::function<bool(HWND)> is; // the dialog this step answers
        std::function<void(HWND)> answer;
    };

    explicit DialogScript(std::vector<Step> steps)
    {
        steps_ = std::move(steps);
        timer_ = SetTimer(nullptr, 0, 10, lookForDialog);
    }
    ~DialogScript()
    {
        KillTimer(nullptr, timer_);
        EXPECT_TRUE(steps_.empty()) << steps_.size() << " dialogs did not show";
        steps_.clear();
    }
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    static void press(HWND dialog, int id) { SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    static void type(HWND dialog, int id, const wchar_t* text) { SetDlgItemTextW(dialog, id, text); }

    // The dialog with `caption` (and the control `id`, where several share it).
    static std::function<bool(HWND)> captioned(const char* caption, int id = 0)
    {
        return [caption, id](HWND window) {
            wchar_t text[64] = L"";
            GetWindowTextW(window, text, static_cast<int>(std::size(text)));
            return platform::utf8Text(text) == caption && (id == 0 || GetDlgItem(window, id) != nullptr);
        };
    }

private:
    static void CALLBACK lookForDialog(HWND, UINT, UINT_PTR, DWORD)
    {
        if (steps_.empty() || answering_)
            return;
        struct Search {
            const std::function<bool(HWND)>& is;
            HWND found = nullptr;
        } search{steps_.front().is};
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND window, LPARAM state) -> BOOL {
                auto& looking = *reinterpret_cast<Search*>(state);
                if (IsWindowVisible(window) && looking.is(window)) {
                    looking.found = window;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        if (search.found == nullptr)
            return;
        // An answer may open the next dialog, whose loop brings this timer again.
        const std::function<void(HWND)> answer = std::move(steps_.front().answer);
        steps_.erase(steps_.begin());
        answering_ = true;
        answer(search.found);
        answering_ = false;
    }

    static inline std::vector<Step> steps_;
    static inline bool answering_ = false;
    UINT_PTR timer_;
};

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

    // The worker's "UpdateDiscovery" for what the table holds.
    void showTable()
    {
        SendMessageW(window_->handle(), win32::updateDiscoveryMessage(), 0, 0);
        pump();
    }

    void run(const test::ListStep& step)
    {
        HWND window = window_->handle();
        using enum test::ListAction;
        switch (step.action) {
        case Update:
            for (const DeviceRecord& record : test::listCaseRecords())
                deviceTable().addOrReplace(record);
            showTable();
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
            // What a click does to the list view: that row's state alone, or on empty space none.
            ListView_SetItemState(list_, -1, 0, LVIS_SELECTED);
            if (step.argument >= 0)
                ListView_SetItemState(list_, step.argument, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            break;
        case EnsureSelected: notifyFromList(NM_SETFOCUS); break;
        }
        pump();
    }

    // An arrow key in the list, with Shift held or not, as the list view reads the keyboard.
    void arrow(UINT key, bool shift)
    {
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        SetKeyboardState(keys);
        SendMessageW(list_, WM_KEYDOWN, key, 0);
        keys[VK_SHIFT] = 0;
        SetKeyboardState(keys);
        pump();
    }

    int selectedCount() const { return ListView_GetSelectedCount(list_); }

    void command(int id) { SendMessageW(window_->handle(), WM_COMMAND, MAKEWPARAM(id, 0), 0); }

    std::string hintText() const
    {
        wchar_t text[2048] = L"";
        GetDlgItemTextW(window_->handle(), IDC_HINT, text, static_cast<int>(std::size(text)));
        return platform::utf8Text(text);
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

void registerControls()
{
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), win32::WindowControlClasses};
    InitCommonControlsEx(&controls);
}

TEST(WindowList, EveryListCase)
{
    registerControls();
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

namespace quillmere {
namespace {

// A slow link needs a longer wait: the hint says where to set it, the
// dialog shows the wait in use, Cancel leaves everything, and OK keeps the
// new wait in the registry, gives it to the engine and searches again.
TEST(WindowList, WaitForRepliesKeepsTheWaitAndSearchesAgainWithIt)
{
    using test::ListAction;
    registerControls();
    RegistryProfile profile;
    OpenWindow window(profile);
    window.run({ListAction::Finished, 0});
    EXPECT_NE(window.hintText().find(texts::SlowLinkAdvice), std::string::npos) << window.hintText();
    window.run({ListAction::Update});
    window.run({ListAction::Finished, 1});
    const std::chrono::milliseconds before = timing().quietWait;

    std::string shown;
    int lowest = 0, highest = 0;
    {
        DialogScript script({{DialogScript::captioned(texts::QuietWaitCaption), [&](HWND dialog) {
                                  wchar_t text[64] = L"";
                                  GetDlgItemTextW(dialog, IDC_QUIET_WAIT, text, static_cast<int>(std::size(text)));
                                  shown = platform::utf8Text(text);
                                  SendDlgItemMessageW(dialog, IDC_QUIET_WAIT_STEPS, UDM_GETRANGE32,
                                                      reinterpret_cast<WPARAM>(&lowest),
                                                      reinterpret_cast<LPARAM>(&highest));
                                  DialogScript::type(dialog, IDC_QUIET_WAIT, L"3000");
                                  DialogScript::press(dialog, IDCANCEL);
                              }}});
        window.command(IDM_QUIET_WAIT);
    }
    EXPECT_EQ(shown, std::to_string(before.count())) << "it shows the wait in use";
    EXPECT_EQ(lowest, ShortestQuietWait.count());
    EXPECT_EQ(highest, LongestQuietWait.count());
    EXPECT_EQ(timing().quietWait, before);
    EXPECT_EQ(quietWaitSetting(profile), std::nullopt);
    EXPECT_EQ(window.shown().rows.size(), test::listCaseRecords().size()) << "cancelled: the list stays";

    bool refusedStaysOpen = false;
    {
        DialogScript script({{DialogScript::captioned(texts::QuietWaitCaption), [&](HWND dialog) {
                                  DialogScript::type(dialog, IDC_QUIET_WAIT, L"");
                                  DialogScript::press(dialog, IDOK);
                                  refusedStaysOpen = IsWindow(dialog) && IsWindowVisible(dialog);
                                  DialogScript::type(dialog, IDC_QUIET_WAIT, L"3000");
                                  DialogScript::press(dialog, IDOK);
                              }}});
        window.command(IDM_QUIET_WAIT);
    }
    EXPECT_TRUE(refusedStaysOpen) << "an empty field is refused";
    EXPECT_EQ(timing().quietWait, std::chrono::milliseconds(3000));
    // Read back as the command line reads it.
    DWORD stored = 0, size = sizeof stored;
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, L"Software\\Tarq\\quillmere", L"QuietWait", RRF_RT_REG_DWORD, nullptr,
                           &stored, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(stored, 3000u);
    EXPECT_EQ(window.shown().rows, std::vector<int>{test::SearchingRow}) << "searching again";
    EXPECT_EQ(deviceTable().count(), 0u) << "the table emptied for the new search";
}

} // namespace
} // namespace quillmere

namespace quillmere {
namespace {

// Shift adds rows for Assign Addresses; the first selected row stays the
// current device, which the buttons act on, and a plain step or new rows
// leave one row selected again.
TEST(WindowList, ShiftSelectsSeveralRowsAndTheFirstStaysCurrent)
{
    using test::ListAction;
    registerControls();
    RegistryProfile profile;
    OpenWindow window(profile);
    window.run({ListAction::Update});
    window.run({ListAction::Select, 0});
    window.arrow(VK_DOWN, true);
    window.arrow(VK_DOWN, true);
    EXPECT_EQ(window.selectedCount(), 3);
    EXPECT_EQ(window.shown().selected, 0);
    EXPECT_TRUE(window.shown().buttonsEnabled);
    window.run({ListAction::EnsureSelected});
    EXPECT_EQ(window.selectedCount(), 3) << "focus on the list keeps the rows";

    window.arrow(VK_UP, false);
    EXPECT_EQ(window.selectedCount(), 1) << "a plain step selects one row";
    EXPECT_EQ(window.shown().selected, 1);
    window.arrow(VK_DOWN, true);
    EXPECT_EQ(window.selectedCount(), 2);
    window.run({ListAction::Update});
    EXPECT_EQ(window.selectedCount(), 1) << "new rows: the current one alone";
    EXPECT_EQ(window.shown().selected, 1);
}

} // namespace
} // namespace quillmere

namespace quillmere {
namespace {

using devsim::SimDevice;

devsim::SimDevice simulated(std::uint8_t index, const char* ip)
{
    return test::rangeDevice(index, ip, "255.0.0.0");
}

std::string previewNew(HWND dialog, int row)
{
    wchar_t text[64] = L"";
    ListView_GetItemText(GetDlgItem(dialog, IDC_ASSIGN_PREVIEW), row, 3, text, static_cast<int>(std::size(text)));
    return platform::utf8Text(text);
}

std::string itemText(HWND dialog, int id)
{
    wchar_t text[1024] = L"";
    GetDlgItemTextW(dialog, id, text, static_cast<int>(std::size(text)));
    return platform::utf8Text(text);
}

void setStart(HWND dialog, BYTE a, BYTE b, BYTE c, BYTE d)
{
    SendDlgItemMessageW(dialog, IDC_ASSIGN_START, IPM_SETADDRESS, 0, MAKEIPADDRESS(a, b, c, d));
}

// Assign Addresses over two simulated devices on loopback, selected as
// Shift with the down arrow selects them, and a listed device that is not
// simulated, whose address the range skips.
class AssignAddressesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::requireIsolatedNetwork();
        registerControls();
        window_.emplace(profile_);
        Timing limits = test::quickTiming();
        limits.confirmLimit = std::chrono::milliseconds(1500);
        test::resetEngineState(limits);
        ASSERT_EQ(setUpProtocolSocket(socketHost_), SetUpResult::Ready);
        devsim::SimulatorOptions options;
        options.rebootSilenceMs = 100;
        // The second refuses the default password.
        SimDevice own = simulated(2, "127.0.5.12");
        own.password = "own";
        devices_.emplace(std::vector<SimDevice>{simulated(1, "127.0.5.11"), own}, options);
        ASSERT_TRUE(devices_->start()) << devices_->error();
        for (const SimDevice& device : devices_->devices())
            deviceTable().addOrReplace(test::deviceRecord(device.mac)
                                           .ip(platform::dottedQuadFromNetworkOrder(device.ipAddress).c_str())
                                           .subnetMask("255.0.0.0")
                                           .name(*device.name));
        deviceTable().addOrReplace(test::deviceRecord(9).ip("127.0.7.2").subnetMask("255.0.0.0"));
        window_->showTable();
        window_->run({test::ListAction::Select, 0});
        window_->arrow(VK_DOWN, true);
    }
    void TearDown() override { devices_.reset(); }

    std::string addressOf(std::size_t device) const
    {
        return platform::dottedQuadFromNetworkOrder(devices_->devices()[device].ipAddress);
    }

    RegistryProfile profile_;
    std::optional<OpenWindow> window_;
    test::SilentWorkerHost socketHost_;
    std::optional<devsim::Simulator> devices_;
};

// The preview skips the listed address and refuses a range past the
// subnet's end; each device is then given its address (the second with the
// password asked for over the progress), seen there by its MAC, and the
// command line's record is saved and read back.
TEST_F(AssignAddressesTest, PreviewsTheRangeGivesItAndSavesTheRecord)
{
    std::vector<std::string> skipping, refused;
    std::string refusal;
    bool okWhileRefused = true;
    bool overProgress = false;
    std::string summary;
    const std::filesystem::path record = std::filesystem::temp_directory_path() / "assign-record.jsonl";
    std::filesystem::remove(record);
    {
        DialogScript script({
            {DialogScript::captioned(texts::AssignAddressesCaption, IDC_ASSIGN_START),
             [&](HWND dialog) {
                 setStart(dialog, 127, 0, 7, 1);
                 skipping = {previewNew(dialog, 0), previewNew(dialog, 1)};
                 setStart(dialog, 127, 255, 255, 254);
                 refused = {previewNew(dialog, 0), previewNew(dialog, 1)};
                 refusal = itemText(dialog, IDC_ASSIGN_REFUSAL);
                 okWhileRefused = IsWindowEnabled(GetDlgItem(dialog, IDOK)) != FALSE;
                 setStart(dialog, 127, 0, 7, 1);
                 DialogScript::press(dialog, IDOK);
             }},
            {DialogScript::captioned(texts::PasswordCaption),
             [&](HWND dialog) {
                 overProgress = GetDlgItem(GetWindow(dialog, GW_OWNER), IDC_ASSIGN_BAR) != nullptr;
                 DialogScript::type(dialog, IDC_PASSWORD, L"own");
                 DialogScript::press(dialog, IDOK);
             }},
            {DialogScript::captioned(texts::AssignSummaryCaption, IDC_ASSIGN_SUMMARY),
             [&](HWND dialog) {
                 summary = itemText(dialog, IDC_ASSIGN_SUMMARY);
                 // Posted: the save dialog's own loop answers the next step.
                 PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_SAVE_RECORD, BN_CLICKED), 0);
             }},
            {DialogScript::captioned(texts::SaveRecordCaption),
             [&](HWND dialog) {
                 constexpr int FileNameCombo = 0x47c, FileNameEdit = 0x480; // the dialog's own ids, by version
                 HWND field = GetDlgItem(dialog, FileNameCombo) != nullptr ? GetDlgItem(dialog, FileNameCombo)
                                                                           : GetDlgItem(dialog, FileNameEdit);
                 SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(record.c_str()));
                 DialogScript::press(dialog, IDOK);
             }},
            {DialogScript::captioned(texts::AssignSummaryCaption, IDC_ASSIGN_SUMMARY),
             [&](HWND dialog) { DialogScript::press(dialog, IDCANCEL); }},
        });
        window_->command(IDM_ASSIGN_ADDRESSES);
    }
    EXPECT_EQ(skipping, (std::vector<std::string>{"127.0.7.1", "127.0.7.3"})) << "127.0.7.2 is listed";
    EXPECT_EQ(refused, (std::vector<std::string>{"", ""}));
    EXPECT_FALSE(refusal.empty());
    EXPECT_FALSE(okWhileRefused);
    EXPECT_TRUE(overProgress) << "the password asked over the progress";
    EXPECT_EQ(summary, "2 of 2 devices were given their new address.");
    EXPECT_EQ(addressOf(0), "127.0.7.1");
    EXPECT_EQ(addressOf(1), "127.0.7.3");
    std::ifstream saved(record);
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(saved, line);)
        lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 2u) << record;
    EXPECT_EQ(lines[0]["mac"], "02:00:00:00:A0:01");
    EXPECT_EQ(lines[0]["result"], words::Ok);
    EXPECT_EQ(lines[0]["after"]["ip"], "127.0.7.1") << "seen at its new address by its MAC";
    EXPECT_EQ(lines[1]["after"]["ip"], "127.0.7.3");
    EXPECT_EQ(deviceTable().count(), 0u) << "emptied for a new search";
}

// Escape in the progress during the first device's waits: that device is
// finished, the next is sent nothing, and the summary says so.
TEST_F(AssignAddressesTest, CancelStopsAfterTheDeviceInHand)
{
    std::string cancelled;
    {
        DialogScript script({
            {DialogScript::captioned(texts::AssignAddressesCaption, IDC_ASSIGN_START),
             [&](HWND dialog) {
                 setStart(dialog, 127, 0, 8, 1);
                 DialogScript::press(dialog, IDOK);
             }},
            {[](HWND window) {
                 return DialogScript::captioned(texts::AssignAddressesCaption, IDC_ASSIGN_BAR)(window)
                        && !itemText(window, IDC_ASSIGN_STEP).empty();
             },
             [&](HWND dialog) { PostMessageW(GetDlgItem(dialog, IDCANCEL), WM_KEYDOWN, VK_ESCAPE, 0); }},
            {DialogScript::captioned(texts::AssignSummaryCaption, IDC_ASSIGN_SUMMARY),
             [&](HWND dialog) {
                 cancelled = itemText(dialog, IDC_ASSIGN_SUMMARY);
                 DialogScript::press(dialog, IDCANCEL);
             }},
        });
        window_->command(IDM_ASSIGN_ADDRESSES);
    }
    EXPECT_EQ(cancelled, std::string("1 of 2 devices were given their new address.\n") + texts::AssignCancelled);
    EXPECT_EQ(addressOf(0), "127.0.8.1");
    EXPECT_EQ(addressOf(1), "127.0.5.12") << "not sent";
}

} // namespace
} // namespace quillmere
