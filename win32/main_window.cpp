#include "win32/main_window.h"

#include <algorithm>
#include <mutex>

#include <commctrl.h>
#include <windowsx.h>

#include "discovery/device_table.h"
#include "discovery/worker.h"
#include "platform/url_launcher.h"
#include "platform/wide_text.h"
#include "presentation/device_list_export.h"
#include "presentation/nothing_found_hint.h"
#include "protocol/mac_address.h"
#include "presentation/window_texts.h"
#include "presentation/window_timing.h"
#include "win32/about_dialog.h"
#include "win32/background_wait.h"
#include "win32/resource_ids.h"
#include "win32/table_access.h"
#include "win32/win32_worker_host.h"
#include "win32/window_text.h"

namespace quillmere::win32 {

namespace {

// How often owed list updates look again for a free table.
constexpr UINT OwedRetryMilliseconds = 20;
constexpr UINT_PTR OwedRetryTimer = 1;

// Indexed by RowPicture.
constexpr int RowIcons[RowPictureCount] = {IDI_DEVICE, IDI_NO_ADDRESS, IDI_SEARCHING, IDI_NOTHING_FOUND};

RECT childPlace(HWND parent, HWND child)
{
    RECT place;
    GetWindowRect(child, &place);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
    return place;
}

// The window's pixels per inch: 96 at 100 %.
UINT windowDpi(HWND window)
{
    const UINT dpi = GetDpiForWindow(window);
    return dpi != 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
}

LONG scaled(LONG pixels, UINT to, UINT from)
{
    return MulDiv(pixels, static_cast<int>(to), static_cast<int>(from));
}

// The height a static control's text takes wrapped in `width` pixels.
LONG textHeight(HWND control, LONG width)
{
    const std::wstring text = platform::wideText(windowText(control));
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    RECT place{0, 0, width, 0};
    DrawTextW(dc, text.c_str(), -1, &place, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return place.bottom;
}

HICON programIcon(int size)
{
    return static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_PROGRAM), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

} // namespace

bool openInBrowser(const std::string& url)
{
    std::string problem;
    return platform::launchUrl(url, std::chrono::milliseconds(0), problem) == platform::UrlLaunch::Opened;
}

MainWindow::MainWindow(Profile& profile, UrlOpener opener) : profile_(profile), urlOpener_(std::move(opener))
{
}

HWND MainWindow::create()
{
    // The focus it opens with (the dialog manager's, at the activation, and
    // ours) is no step of the user's: the list stays as it opened, nothing
    // selected, the buttons as they were.
    opening_ = true;
    window_ = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_MAIN), nullptr, dialogProc,
                                 reinterpret_cast<LPARAM>(this));
    if (window_ != nullptr) {
        restorePlacement();
        SetFocus(list_);
    }
    opening_ = false;
    return window_;
}

INT_PTR CALLBACK MainWindow::dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        auto* self = reinterpret_cast<MainWindow*>(lParam);
        self->window_ = window;
        self->onInit();
        return FALSE; // the focus is set once the window shows
    }
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, DWLP_USER));
    return self != nullptr ? self->handle(message, wParam, lParam) : FALSE;
}

void MainWindow::onInit()
{
    list_ = GetDlgItem(window_, IDC_DEVICE_LIST);
    setWindowText(window_, texts::MainTitle);
    bigIcon_ = programIcon(GetSystemMetrics(SM_CXICON));
    smallIcon_ = programIcon(GetSystemMetrics(SM_CXSMICON));
    SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_));
    SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));

    const int iconSize = GetSystemMetrics(SM_CXSMICON);
    images_ = ImageList_Create(iconSize, iconSize, ILC_COLOR32 | ILC_MASK, RowPictureCount, RowPictureCount);
    for (int icon : RowIcons) {
        HICON loaded = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(icon), IMAGE_ICON,
                                                     iconSize, iconSize, LR_DEFAULTCOLOR));
        ImageList_AddIcon(images_, loaded);
        DestroyIcon(loaded);
    }
    ListView_SetImageList(list_, images_, LVSIL_SMALL);
    ListView_SetExtendedListViewStyle(list_, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_INFOTIP);
    for (const ColumnEntry& shown : columnEntries()) {
        const int column = shown.column;
        const std::wstring heading = platform::wideText(shown.heading);
        LVCOLUMNW entry{};
        entry.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        entry.fmt = LVCFMT_LEFT;
        // The widths are the list's at 100 %.
        entry.cx = scaled(shown.width, windowDpi(window_), USER_DEFAULT_SCREEN_DPI);
        entry.pszText = const_cast<wchar_t*>(heading.c_str());
        entry.iSubItem = column;
        ListView_InsertColumn(list_, column, &entry);
    }

    RECT client;
    GetClientRect(window_, &client);
    templateClient_ = {client.right, client.bottom};
    placesDpi_ = shownDpi_ = windowDpi(window_);
    listPlace_ = childPlace(window_, list_);
    for (int id : {IDC_CONFIGURE, IDC_REFRESH, IDC_HELP_ABOUT, IDC_SET_IP}) {
        HWND button = GetDlgItem(window_, id);
        buttonPlaces_.emplace_back(button, childPlace(window_, button));
    }

    // The hint wraps in the list's width and takes room from the list's bottom, as on Linux.
    hint_ =
        CreateWindowExW(0, L"STATIC", L"", WS_CHILD | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0, window_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_HINT)), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(hint_, WM_SETFONT, SendMessageW(window_, WM_GETFONT, 0, 0), FALSE);

    layOut();
    showList();
}

INT_PTR MainWindow::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == updateDiscoveryMessage()) {
        rebuildOwed_ = true;
        runOwedUpdates();
        return TRUE;
    }
    if (message == finishedDiscoveryMessage()) {
        finishedOwed_ = true;
        runOwedUpdates();
        return TRUE;
    }
    switch (message) {
    case WM_NOTIFY:
        SetWindowLongPtrW(window_, DWLP_MSGRESULT, onNotify(*reinterpret_cast<const NMHDR*>(lParam)));
        return TRUE;
    case WM_COMMAND: onCommand(LOWORD(wParam)); return TRUE;
    case WM_CONTEXTMENU:
        if (reinterpret_cast<HWND>(wParam) != list_)
            return FALSE;
        showRowMenu(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, lParam == -1);
        return TRUE;
    case WM_TIMER:
        if (wParam == OwedRetryTimer)
            runOwedUpdates();
        return TRUE;
    case WM_SIZE: layOut(); return TRUE;
    case WM_DPICHANGED: onDpiChanged(HIWORD(wParam)); return FALSE; // the dialog manager moves and scales the window
    case WM_GETMINMAXINFO: {
        // Never smaller than the template.
        RECT frame{0, 0, templateClient_.cx, templateClient_.cy};
        AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(window_, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongW(window_, GWL_EXSTYLE)));
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        if (templateClient_.cx > 0) {
            limits->ptMinTrackSize.x = frame.right - frame.left;
            limits->ptMinTrackSize.y = frame.bottom - frame.top;
        }
        return TRUE;
    }
    case WM_SETCURSOR:
        if (setWaitCursorIfWaiting()) {
            SetWindowLongPtrW(window_, DWLP_MSGRESULT, TRUE);
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE: closeWindow(); return TRUE;
    }
    return FALSE;
}

void MainWindow::onCommand(int id)
{
    switch (id) {
    case IDOK:
        // Enter: the dialog manager gives the list's Enter as OK (a button
        // takes its own); the program does not end on Enter.
        if (GetFocus() == list_)
            configureDevice();
        break;
    case IDCANCEL: // Escape, the close box
        closeWindow();
        break;
    case IDC_REFRESH: onRefresh(); break;
    case IDC_CONFIGURE:
    case IDM_CONFIGURE:
        ensureRowSelected();
        configureDevice();
        break;
    case IDC_SET_IP:
    case IDM_SET_IP: onSetIpAddress(); break;
    case IDC_HELP_ABOUT: runAboutDialog(window_); break;
    case IDM_COPY_ADDRESS: copyToClipboard(rowText(devices_.selectedRow(), ColumnAddress)); break;
    case IDM_COPY_MAC: copyToClipboard(rowText(devices_.selectedRow(), ColumnMac)); break;
    case IDM_COPY_ROW:
        if (const DeviceRow* row = shownRow(devices_.selectedRow()))
            copyToClipboard(tabSeparatedRow(*row));
        break;
    case IDM_SAVE_LIST: saveListAs(); break;
    case IDM_QUIET_WAIT: chooseQuietWait(); break;
    case IDM_ASSIGN_ADDRESSES: assignAddresses(); break;
    }
}

LRESULT MainWindow::onNotify(const NMHDR& header)
{
    if (header.hwndFrom != list_)
        return 0;
    switch (header.code) {
    case LVN_GETDISPINFOW: {
        LVITEMW& item = const_cast<NMLVDISPINFOW&>(reinterpret_cast<const NMLVDISPINFOW&>(header)).item;
        const DeviceRow* row = shownRow(item.iItem);
        if (row == nullptr)
            return 0;
        if (item.mask & LVIF_TEXT) {
            const wchar_t* text = cellText(item.iItem, item.iSubItem);
            lstrcpynW(item.pszText, text, item.cchTextMax);
        }
        if (item.mask & LVIF_IMAGE)
            item.iImage = static_cast<int>(row->picture());
        return 0;
    }
    case LVN_GETINFOTIPW: {
        // Why nothing answered, over the status row, for a user with no terminal.
        auto& tip = const_cast<NMLVGETINFOTIPW&>(reinterpret_cast<const NMLVGETINFOTIPW&>(header));
        if (devices_.status() == StatusRow::NothingFound && tip.cchTextMax > 0)
            lstrcpynW(tip.pszText, tipBuffer_.c_str(), tip.cchTextMax);
        return 0;
    }
    case LVN_ITEMCHANGED:
    case LVN_ODSTATECHANGED: onUserSelection(); return 0;
    case NM_DBLCLK: {
        // On empty space, nothing; on a row, that row, and Configure when it shows a device.
        const int row = reinterpret_cast<const NMITEMACTIVATE&>(header).iItem;
        const bool onDevice = devices_.activate(row);
        if (row >= 0)
            showSelection();
        if (onDevice)
            configureDevice();
        return 0;
    }
    case NM_RETURN: configureDevice(); return 0;
    case NM_SETFOCUS:
        if (!opening_)
            ensureRowSelected();
        return 0;
    case LVN_COLUMNCLICK:
        devices_.sortBy(reinterpret_cast<const NMLISTVIEW&>(header).iSubItem);
        dropSelection();
        showList();
        return 0;
    case LVN_KEYDOWN: {
        const auto& key = reinterpret_cast<const NMLVKEYDOWN&>(header);
        // The whole row, as tab-separated cells.
        if (key.wVKey == 'C' && (GetKeyState(VK_CONTROL) & 0x8000) != 0)
            onCommand(IDM_COPY_ROW);
        return 0;
    }
    }
    return 0;
}

const wchar_t* MainWindow::cellText(int row, int column)
{
    cellBuffer_ = platform::wideText(rowText(row, column));
    return cellBuffer_.c_str();
}

const DeviceRow* MainWindow::shownRow(int row) const
{
    return row >= 0 && row < devices_.rowCount() ? &devices_.row(row) : nullptr;
}

std::string MainWindow::rowText(int row, int column) const
{
    const DeviceRow* shown = shownRow(row);
    return shown != nullptr ? shown->shownText(column) : std::string();
}

void MainWindow::showList()
{
    // The list asks for what it draws: thousands of rows cost one call.
    ListView_SetItemCountEx(list_, devices_.rowCount(), 0);
    InvalidateRect(list_, nullptr, TRUE);
    tipBuffer_ = platform::wideText(devices_.hint());
    if (windowText(hint_) != devices_.hint()) {
        SetWindowTextW(hint_, tipBuffer_.c_str());
        ShowWindow(hint_, tipBuffer_.empty() ? SW_HIDE : SW_SHOW);
        layOut();
    }
    showSelection();
    // Drawn now: a wait may follow (Refresh's pause).
    UpdateWindow(list_);
}

void MainWindow::showSelection()
{
    // Rows the user added with Shift or Ctrl stay while the first selected
    // one is the list's; anything else shows the list's row alone.
    const int row = devices_.selectedRow();
    if (row < 0 || ListView_GetNextItem(list_, -1, LVNI_SELECTED) != row) {
        showingSelection_ = true;
        ListView_SetItemState(list_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        if (row >= 0) {
            ListView_SetItemState(list_, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            ListView_EnsureVisible(list_, row, FALSE);
        }
        showingSelection_ = false;
    }
    const BOOL enabled = devices_.deviceButtonsEnabled();
    EnableWindow(GetDlgItem(window_, IDC_CONFIGURE), enabled);
    EnableWindow(GetDlgItem(window_, IDC_SET_IP), enabled);
}

void MainWindow::dropSelection()
{
    showingSelection_ = true;
    ListView_SetItemState(list_, -1, 0, LVIS_SELECTED);
    showingSelection_ = false;
}

void MainWindow::onUserSelection()
{
    if (showingSelection_)
        return;
    // With several rows selected the first is the current device.
    const int row = ListView_GetNextItem(list_, -1, LVNI_SELECTED);
    if (row == devices_.selectedRow())
        return;
    devices_.select(row);
    showSelection();
}

bool MainWindow::rebuildDeviceList()
{
    // Never waited for here: a running cycle holds the table, and the retry
    // (or its "FinishedDiscovery") comes back for it.
    std::unique_lock lock(tableLock(), std::try_to_lock);
    if (!lock.owns_lock())
        return false;
    if (host_ != nullptr)
        host_->updateTaken();
    devices_.update(devicesFromTable());
    // New rows: what else was selected may be other devices now.
    dropSelection();
    showList();
    return true;
}

void MainWindow::onFinishedDiscovery()
{
    devices_.finished(deviceTable().count(), nothingFoundHint(texts::OtherAdapterAdvice, texts::SlowLinkAdvice));
    showList();
}

void MainWindow::runOwedUpdates()
{
    // A blocked window would act on them only after its wait: so does this one.
    if (closed_) {
        KillTimer(window_, OwedRetryTimer);
        return;
    }
    if (waitActive()) {
        SetTimer(window_, OwedRetryTimer, OwedRetryMilliseconds, nullptr);
        return;
    }
    if (closeOwed_) {
        closeWindow();
        return;
    }
    if (rebuildOwed_) {
        // A running cycle holds the table; its "FinishedDiscovery" follows
        // when it ends, and the retry covers any other holder.
        if (!rebuildDeviceList()) {
            SetTimer(window_, OwedRetryTimer, OwedRetryMilliseconds, nullptr);
            return;
        }
        rebuildOwed_ = false;
    }
    if (finishedOwed_) {
        finishedOwed_ = false;
        onFinishedDiscovery();
    }
    KillTimer(window_, OwedRetryTimer);
}

void MainWindow::onRefresh()
{
    devices_.refresh(*this, windowTiming().refreshPause);
}

void MainWindow::wait(const std::function<void()>& work)
{
    WaitCursor busy;
    waitWhileAnswering(work);
}

void MainWindow::ensureRowSelected()
{
    devices_.ensureSelected();
    showSelection();
}

void MainWindow::layOut()
{
    if (templateClient_.cx == 0)
        return;
    // The places were taken at one DPI; the window may be on another monitor now.
    const UINT dpi = windowDpi(window_);
    const auto scale = [&](LONG pixels) { return scaled(pixels, dpi, placesDpi_); };
    RECT client;
    GetClientRect(window_, &client);
    const LONG extraWidth = std::max(0L, client.right - scale(templateClient_.cx));
    const LONG extraHeight = std::max(0L, client.bottom - scale(templateClient_.cy));
    const LONG listWidth = scale(listPlace_.right - listPlace_.left) + extraWidth;
    LONG listHeight = scale(listPlace_.bottom - listPlace_.top) + extraHeight;
    HDWP moves = BeginDeferWindowPos(static_cast<int>(buttonPlaces_.size()) + 2);
    if (IsWindowVisible(hint_)) {
        const LONG gap = scale(6);
        const LONG hintHeight = std::min(textHeight(hint_, listWidth), listHeight / 2);
        listHeight -= hintHeight + gap;
        moves = DeferWindowPos(moves, hint_, nullptr, scale(listPlace_.left), scale(listPlace_.top) + listHeight + gap,
                               listWidth, hintHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    moves = DeferWindowPos(moves, list_, nullptr, scale(listPlace_.left), scale(listPlace_.top), listWidth, listHeight,
                           SWP_NOZORDER | SWP_NOACTIVATE);
    for (const auto& [button, place] : buttonPlaces_)
        moves = DeferWindowPos(moves, button, nullptr, scale(place.left), scale(place.top) + extraHeight,
                               scale(place.right - place.left), scale(place.bottom - place.top),
                               SWP_NOZORDER | SWP_NOACTIVATE);
    EndDeferWindowPos(moves);
    // The Product column takes the room the window grows by, as on Linux.
    ListView_SetColumnWidth(list_, ColumnProduct, LVSCW_AUTOSIZE_USEHEADER);
}

void MainWindow::onDpiChanged(UINT dpi)
{
    // The columns keep their share; the dialog manager scales the rest.
    for (int column = 0; column < ColumnCount; ++column)
        ListView_SetColumnWidth(list_, column, scaled(ListView_GetColumnWidth(list_, column), dpi, shownDpi_));
    shownDpi_ = dpi;
}

void MainWindow::closeWindow()
{
    if (closed_)
        return;
    // The close box during a wait takes effect once the wait is over, as it
    // would for a blocked window.
    if (waitActive()) {
        closeOwed_ = true;
        SetTimer(window_, OwedRetryTimer, OwedRetryMilliseconds, nullptr);
        return;
    }
    closed_ = true;
    storePlacement();
    stopDiscoveryWorker();
    if (host_ != nullptr)
        host_->forgetMainWindow();
    DestroyWindow(window_);
    PostQuitMessage(0);
}

} // namespace quillmere::win32
