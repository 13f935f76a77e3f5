#pragma once

#include <functional>
#include <string>
#include <vector>

#include <windows.h>

#include <commctrl.h>

#include "presentation/device_list.h"
#include "protocol/device_record.h"

namespace quillmere {
class Profile;
}

namespace quillmere::win32 {

class Win32WorkerHost;

// The common controls of the window's templates, registered before it opens.
inline constexpr DWORD WindowControlClasses =
    ICC_LISTVIEW_CLASSES | ICC_INTERNET_CLASSES | ICC_UPDOWN_CLASS | ICC_PROGRESS_CLASS;

// Opens a device's page; false when no browser took it.
using UrlOpener = std::function<bool(const std::string& url)>;
bool openInBrowser(const std::string& url);

// The main window: the device list (an owner-data list view showing what
// DeviceList decides: rows, order, selection, buttons), kept in step by the
// worker's two messages, and the device actions. The object outlives its
// window: a cycle still running when the program ends may post to it.
class MainWindow : private ListHost {
public:
    explicit MainWindow(Profile& profile, UrlOpener opener = openInBrowser);

    // Creates the window from its template and shows it where the user left it.
    HWND create();
    HWND handle() const { return window_; }
    // Set before the worker starts; the window tells it when it has taken an update.
    void setWorkerHost(Win32WorkerHost* host) { host_ = host; }

private:
    static INT_PTR CALLBACK dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR handle(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT onNotify(const NMHDR& header);
    void onCommand(int id);
    void onInit();

    // The list: each handler calls DeviceList, then shows what it decided.
    void showList() override;
    void wait(const std::function<void()>& work) override;
    void showSelection();
    void dropSelection();
    bool rebuildDeviceList();
    void onFinishedDiscovery();
    void runOwedUpdates();
    void onRefresh();
    void onUserSelection();
    void ensureRowSelected();
    const wchar_t* cellText(int row, int column);

    // The device actions.
    void configureDevice();
    void onSetIpAddress();
    std::vector<DeviceRecord> listedDevices() const;
    // The records of `rows` (of every row) as the table holds them now, in the list's order (recordsOfRows).
    std::vector<DeviceRecord> listedRecords(const std::vector<int>& rows) const;
    std::vector<DeviceRecord> listedRecords() const;
    std::vector<DeviceRecord> selectedRecords() const;
    void assignAddresses();
    void showRowMenu(POINT screen, bool fromKeyboard);
    void copyToClipboard(const std::string& text);
    std::string rowText(int row, int column) const;
    const DeviceRow* shownRow(int row) const;
    void saveListAs();
    void chooseQuietWait();

    // The window.
    void layOut();
    void onDpiChanged(UINT dpi);
    void restorePlacement();
    void storePlacement();
    void closeWindow();

    Profile& profile_;
    UrlOpener urlOpener_;
    Win32WorkerHost* host_ = nullptr;
    HWND window_ = nullptr;
    HWND list_ = nullptr;
    HWND hint_ = nullptr; // why nothing was found, under the list; hidden when there is none
    HIMAGELIST images_ = nullptr;
    HICON bigIcon_ = nullptr;
    HICON smallIcon_ = nullptr;

    DeviceList devices_;
    std::wstring cellBuffer_; // the text last handed to the list view
    std::wstring tipBuffer_;

    // Where the controls sit in the template, in client pixels: the list
    // takes whatever the window grows by, the buttons keep to the bottom.
    SIZE templateClient_{};
    RECT listPlace_{};
    std::vector<std::pair<HWND, RECT>> buttonPlaces_;
    UINT placesDpi_ = USER_DEFAULT_SCREEN_DPI; // the DPI the places above were taken at
    UINT shownDpi_ = USER_DEFAULT_SCREEN_DPI;  // the DPI the columns are sized for

    bool opening_ = false;
    bool showingSelection_ = false; // the list view's own notices of it are not the user's
    bool closed_ = false;
    bool rebuildOwed_ = false;
    bool finishedOwed_ = false;
    bool closeOwed_ = false;
};

} // namespace quillmere::win32
