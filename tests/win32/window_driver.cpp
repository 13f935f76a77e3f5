// Installs Quillmere under Wine and drives it as a user would, from another
// process of the same wineserver: an older version installed, then this one
// over it; the program started from Program Files, its dialogs answered and
// what the controls show read back (a list view's cells through memory of
// the program's own, as another process must); then uninstalled. One
// scenario, step by step; the first step that does not show what it should
// ends the run with its reason.
//
//   window_driver PREVIOUS.msi CURRENT.msi URL_LOG [SCREENSHOT_DIR]
//   window_driver --record-url URL_LOG URL   (the browser the shell starts)
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

#include <commctrl.h>
#include <shlobj.h>

#include "platform/wide_text.h"
#include "quillmere_version.h"
#include "presentation/window_texts.h"
#include "win32/resource_ids.h"

using namespace quillmere;

namespace {

using namespace std::chrono_literals;

// Set by startProgram together with programProcess. The window searches accept only windows of
// this process, so programDialog and programMenu find nothing of the program until it has been
// started.
DWORD programId = 0;
// Owned here: the handle stays open after the program has ended, so that its exit code can still
// be read, and the next startProgram closes it. Null until the first start, which covers the first
// installation.
HANDLE programProcess = nullptr;
std::string screenshotDir;

// std::exit runs no destructors of local objects, so a RemoteMemory block is not released on this
// path; it goes with the program's process, which is ended first.
[[noreturn]] void fail(const std::string& why)
{
    std::fprintf(stderr, "window_driver: %s\n", why.c_str());
    if (programProcess != nullptr)
        TerminateProcess(programProcess, 1);
    std::exit(1);
}

// Flushed at once, so that a redirected log shows the step before its waits begin and keeps it
// ahead of the reason that fail writes to stderr.
void step(const std::string& what)
{
    std::printf("window_driver: %s\n", what.c_str());
    std::fflush(stdout);
}

// Waits for `condition` to hold; the program's own waits are a few seconds each.
void waitFor(const std::string& what, const std::function<bool()>& condition, std::chrono::milliseconds limit = 30s)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the time limit and before the check that the program lives.
    // One that already holds returns without a pause, and a window that went away together with
    // the program counts as closed in waitUntilClosed. A condition that blocks in a SendMessageW
    // call is not cut short by the limit.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            fail("timed out waiting for " + what);
        // A program that has ended can no longer fulfil the condition, so the wait stops here with
        // its exit code instead of running to the limit.
        DWORD code = 0;
        if (GetExitCodeProcess(programProcess, &code) && code != STILL_ACTIVE)
            fail("the program ended (" + std::to_string(code) + ") while waiting for " + what);
        std::this_thread::sleep_for(50ms);
    }
}

// WM_GETTEXT is asked for directly because GetWindowTextW does not read the text of a control in
// another process. A window that hangs or does not exist leaves the buffer as it began, so the
// result is empty; a text over 4095 characters is cut.
std::string windowText(HWND window)
{
    wchar_t text[4096] = L"";
    SendMessageTimeoutW(window, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000,
                        nullptr);
    return platform::utf8Text(text);
}

// An id the dialog does not have gives an empty text, which then shows up in the caller's
// comparison.
std::string itemText(HWND dialog, int id)
{
    return windowText(GetDlgItem(dialog, id));
}

void expectEqual(const std::string& what, const std::string& shown, const std::string& expected)
{
    if (shown != expected)
        fail(what + ": shows \"" + shown + "\", expected \"" + expected + "\"");
}

// The program's visible dialog with this caption other than `other`, or none.
HWND programDialog(const std::string& caption, HWND other = nullptr)
{
    // EnumWindows takes a plain function, so the lambda cannot capture; what is sought and what
    // was found travel through the LPARAM in this struct.
    struct Search {
        std::string caption;
        HWND other;
        HWND found = nullptr;
    } search{caption, other};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto& wanted = *reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t className[64] = L"";
            GetClassNameW(window, className, std::size(className));
            // The order of the tests matters: windowText sends a message and may wait up to five
            // seconds, so it comes last, after the process, the visibility and the class have
            // matched. #32770 is the system's class for dialogs, which message boxes have too.
            if (owner == programId && window != wanted.other && IsWindowVisible(window)
                && std::wstring(className) == L"#32770" && windowText(window) == wanted.caption) {
                wanted.found = window;
                // Returning FALSE ends the enumeration at the first match. EnumWindows then
                // returns FALSE itself, so its result says nothing about failure and is not looked
                // at.
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The condition stores the handle it finds, so the window returned is the very one that ended the
// wait. The result is not null, since a timeout ends the run.
HWND waitForDialog(const std::string& caption, HWND other = nullptr)
{
    HWND dialog = nullptr;
    waitFor("the window \"" + caption + "\"", [&] { return (dialog = programDialog(caption, other)) != nullptr; });
    return dialog;
}

// A hidden window counts as closed as well as a destroyed one.
void waitUntilClosed(HWND dialog, const std::string& what)
{
    waitFor(what + " to close", [&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); });
}

// Posted, not sent: the command may open another modal dialog, as Configure opens Set IP Address.
// A sent message would not return until that dialog had closed, and the driver is the one that has
// to answer it.
void press(HWND dialog, int id)
{
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// The longest text of a message box: its message.
std::string boxMessage(HWND box)
{
    // A message box's icon is a Static as well, so the class alone does not single out the
    // message. Lengths are compared in UTF-8 bytes, and the first of two equally long texts is
    // kept.
    std::string longest;
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t className[64] = L"";
        GetClassNameW(child, className, std::size(className));
        const std::string text = windowText(child);
        if (std::wstring(className) == L"Static" && text.size() > longest.size())
            longest = text;
    }
    return longest;
}

// Memory in the program's process, for the list view's messages that carry
// pointers (the system carries only plain texts across processes).
class RemoteMemory {
public:
    // Needs a started program. The block belongs to the process that programProcess names at this
    // moment, so an object must be gone before startProgram replaces that handle.
    RemoteMemory() : at_(VirtualAllocEx(programProcess, nullptr, Size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE))
    {
        if (at_ == nullptr)
            fail("no memory in the program's process");
    }
    // MEM_RELEASE frees the whole reservation and requires a size of 0. In manyDevices this runs
    // after the program has ended, when the memory is already gone with it and the call has no
    // effect.
    ~RemoteMemory() { VirtualFreeEx(programProcess, at_, 0, MEM_RELEASE); }

    // Copies the bytes of `value` into the program and returns their address there. That pointer
    // is meant for a message parameter and must not be dereferenced in this process. Pointers
    // inside T must be addresses in the program too, and both processes must lay out T alike. A
    // second put at the same offset replaces the first.
    template <typename T>
    T* put(const T& value, std::size_t offset = 0)
    {
        WriteProcessMemory(programProcess, static_cast<char*>(at_) + offset, &value, sizeof value, nullptr);
        return reinterpret_cast<T*>(static_cast<char*>(at_) + offset);
    }
    // Reads back what a control wrote into the block. If the read fails, the result stays
    // zero-initialised.
    template <typename T>
    T get(std::size_t offset = 0) const
    {
        T value{};
        ReadProcessMemory(programProcess, static_cast<char*>(at_) + offset, &value, sizeof value, nullptr);
        return value;
    }
    // An address in the program for a structure's text pointer; the text itself is fetched with
    // get.
    wchar_t* text(std::size_t offset) { return reinterpret_cast<wchar_t*>(static_cast<char*>(at_) + offset); }

    static constexpr std::size_t Size = 4096;

private:
    void* at_;
};

// The item structure lies at offset 0 and its text starts here, so neither overwrites the other:
// 512 characters of 2 bytes end at 2048, inside the block of 4096.
constexpr std::size_t TextOffset = 1024;
constexpr int TextChars = 512;

// Reads and operates the program's list view through one block of remote memory that its methods
// reuse. That works because SendMessageW returns only when the control has handled the message.
// Helpers take it by reference: a copy's destructor would release the same block.
struct ListView {
    HWND list;
    RemoteMemory memory;

    int rows() const { return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }
    // Starting at -1 makes the search include the first row. The result is -1 when no row is
    // selected.
    int selected() const
    {
        return static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    }

    // The row goes in the message's WPARAM and the column in the structure, whose text pointer
    // leads into the program's memory. The control writes the text there, ending it within
    // TextChars characters, and a second read brings it over.
    std::string cell(int row, int column)
    {
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = memory.text(TextOffset);
        item.cchTextMax = TextChars;
        SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(memory.put(item)));
        const auto text = memory.get<std::array<wchar_t, TextChars>>(TextOffset);
        return platform::utf8Text(text.data());
    }

    // Unlike LVM_GETITEMTEXTW, this message takes the row from iItem and ignores WPARAM. The
    // control fills in the remote copy of the structure, so the answer is read from there and not
    // from `item`.
    int image(int row)
    {
        LVITEMW item{};
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(memory.put(item)));
        return memory.get<LVITEMW>().iImage;
    }

    // As a click: that row alone.
    void select(int row)
    {
        // Index -1 addresses all rows: with LVIS_SELECTED in the mask and a state of 0, the first
        // message clears the selection. The second selects and focuses the one row. The structure
        // is put again in between because the list sees only the remote copy.
        LVITEMW item{};
        item.stateMask = LVIS_SELECTED;
        SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(memory.put(item)));
        item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(memory.put(item)));
    }

    // The cells come in column order, which is the order SimulatedRows is written in.
    std::vector<std::string> row(int index)
    {
        std::vector<std::string> cells;
        for (int column = 0; column < ColumnCount; ++column)
            cells.push_back(cell(index, column));
        return cells;
    }

    // Compares whole texts and returns the first match. The row count is asked for again on each
    // pass, because a search may rebuild the list meanwhile. Wait for the row before handing the
    // result to select, where the -1 for "not found" would address all rows.
    int rowWith(int column, const std::string& text)
    {
        for (int index = 0; index < rows(); ++index)
            if (cell(index, column) == text)
                return index;
        return -1;
    }
};

std::string joined(const std::vector<std::string>& cells)
{
    std::string line;
    for (const std::string& cell : cells)
        line += (line.empty() ? "" : " | ") + cell;
    return line;
}

// The screen around `windows`, as a 24-bit bitmap file, for the documentation.
void screenshot(const std::string& name, std::initializer_list<HWND> windows)
{
    // Leaving before the pause keeps a run without pictures from waiting for them.
    if (screenshotDir.empty())
        return;
    std::this_thread::sleep_for(300ms); // painted
    // UnionRect ignores an empty rectangle, so the first window alone sets the area and later ones
    // extend it.
    RECT area{};
    for (HWND window : windows) {
        RECT place;
        GetWindowRect(window, &place);
        UnionRect(&area, &area, &place);
    }
    const int width = area.right - area.left, height = area.bottom - area.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    // A positive height makes the bitmap bottom-up, the row order a bitmap file has, so the rows
    // can be written without turning them over.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // Copied from the screen and not from the windows, so dialogs appear on top of the main window
    // as a user sees them, along with whatever else covers the area.
    BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    // GDI may batch its calls. The pixels are read straight from memory below, so the copy has to
    // be finished first.
    GdiFlush();
    // Bitmap rows are padded to a multiple of 4 bytes: a width of 101 needs 303 bytes, and (303 +
    // 3) & ~3 gives 304.
    const DWORD rowBytes = static_cast<DWORD>((width * 3 + 3) & ~3);
    const DWORD imageBytes = rowBytes * static_cast<DWORD>(height);
    // Written as it lies in memory, the first field gives the letters BM that open a bitmap file.
    // The last field is where the pixels begin: 14 + 40 = 54 bytes, right after the two headers.
    BITMAPFILEHEADER header{0x4D42,
                            static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + imageBytes), 0, 0,
                            static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER))};
    std::ofstream file(screenshotDir + "\\" + name + ".bmp", std::ios::binary);
    file.write(reinterpret_cast<const char*>(&header), sizeof header);
    file.write(reinterpret_cast<const char*>(&info.bmiHeader), sizeof info.bmiHeader);
    file.write(static_cast<const char*>(bits), imageBytes);
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back first. The screen's context came from GetDC and is released, not deleted.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

// The shell opens web addresses with this program, which writes them down.
void registerUrlRecorder(const std::wstring& self, const std::wstring& urlLog)
{
    // The quotes keep paths with spaces, and the address, as one argument each. The shell puts the
    // address in place of %1, which gives wmain exactly the four arguments by which it recognises
    // the recording call.
    const std::wstring command = L"\"" + self + L"\" --record-url \"" + urlLog + L"\" \"%1\"";
    // Classes of the current user take precedence over the machine's, so both are written, and an
    // entry in either place leads here.
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        for (const wchar_t* scheme : {L"Software\\Classes\\http", L"Software\\Classes\\https"}) {
            const std::wstring open = std::wstring(scheme) + L"\\shell\\open";
            // With a ddeexec key present the shell would hold a DDE conversation instead of
            // relying on the command alone. The result is ignored, since the key need not exist.
            RegDeleteTreeW(root, (open + L"\\ddeexec").c_str());
            HKEY key = nullptr;
            if (RegCreateKeyExW(root, (open + L"\\command").c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr)
                != ERROR_SUCCESS)
                fail("cannot register the address recorder");
            // The size is in bytes and includes the terminating null.
            RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                           static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
            RegCloseKey(key);
        }
    }
}

// With no window manager on the test's display, Wine draws the frames and
// captions itself: the screenshots show them.
void drawOwnFrames()
{
    // A failure is passed over, because only the look of the screenshots depends on this. It is
    // called before the program starts, as Wine's display driver reads the value when a process
    // loads it.
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\X11 Driver", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                        nullptr)
        != ERROR_SUCCESS)
        return;
    RegSetValueExW(key, L"Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"N"), 2 * sizeof(wchar_t));
    RegCloseKey(key);
}

// As text (line ends as LF) or, with `binary`, byte for byte.
std::string fileText(const std::wstring& path, bool binary = false)
{
    // A file that cannot be opened reads as an empty text. This lets the scenario poll the address
    // log before the first address has created it.
    std::ifstream file(std::filesystem::path{path}, binary ? std::ios::binary : std::ios::in);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Where the program keeps its settings.
constexpr wchar_t SettingsKey[] = L"Software\\Tarq\\quillmere";

// Ends the run when the value is missing, is not a string or does not fit the buffer, so callers
// can compare the result directly.
std::string settingsText(const wchar_t* name)
{
    wchar_t text[256] = L"";
    DWORD size = sizeof text;
    if (RegGetValueW(HKEY_CURRENT_USER, SettingsKey, name, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
        fail("no setting " + platform::utf8Text(name));
    return platform::utf8Text(text);
}

// Left, top, width and height, in the form of the WindowPlacement setting: a frame from (40, 30)
// to (840, 630) gives "40,30,800,600".
std::string placementText(HWND window)
{
    RECT frame;
    GetWindowRect(window, &frame);
    return std::to_string(frame.left) + "," + std::to_string(frame.top) + "," + std::to_string(frame.right - frame.left)
           + "," + std::to_string(frame.bottom - frame.top);
}

// A missing value ends the run, so where absence is the expected outcome, ask hasSetting.
DWORD settingsNumber(const wchar_t* name)
{
    DWORD value = 0, size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, SettingsKey, name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
        fail("no setting " + platform::utf8Text(name));
    return value;
}

// Passing no buffer asks only whether the value exists, whatever its type.
bool hasSetting(const wchar_t* name)
{
    return RegGetValueW(HKEY_CURRENT_USER, SettingsKey, name, RRF_RT_ANY, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

// The devices tests/win32/window_test.sh simulates, as the list shows them
// sorted by address.
const std::vector<std::vector<std::string>> SimulatedRows = {
    {"0.0.0.0", "00:0A:1B:00:10:03", "New camera", "Tarq CAM-1 Network Camera"},
    // The name as every surface shows it: UTF-8 kept, the controls escaped.
    {"10.99.0.20", "00:0A:1B:00:10:02", "Caf\xc3\xa9\\x07\\u202E", "Tarq NB-100 Network Bridge"},
    {"10.99.0.30", "00:0A:1B:00:10:04", "Rack console", "Tarq SC-8 Serial Console"},
};

// Runs msiexec with these arguments and waits for it.
void runInstaller(const std::wstring& arguments, const std::string& what)
{
    // CreateProcessW may write into its command line, so it gets a modifiable string of its own.
    std::wstring commandLine = L"msiexec " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
        fail("cannot start msiexec to " + what);
    // After two minutes the wait gives up without a check of its own: the exit code of a running
    // process is STILL_ACTIVE, which is not 0 and so fails below. A code that asks for a restart
    // is treated as a failure too.
    WaitForSingleObject(started.hProcess, 120000);
    DWORD code = 1;
    GetExitCodeProcess(started.hProcess, &code);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    if (code != 0)
        fail("msiexec could not " + what + " (" + std::to_string(code) + ")");
}

struct UninstallEntry {
    std::string version;
    std::string publisher;
};

// An absent value gives an empty text and not a failure, because uninstall entries of other
// programs may lack a display name.
std::string registryText(HKEY key, const wchar_t* name)
{
    wchar_t text[512] = L"";
    DWORD size = sizeof text;
    if (RegGetValueW(key, nullptr, name, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
        return {};
    return platform::utf8Text(text);
}

// The entries "Installed apps" lists for Quillmere.
std::vector<UninstallEntry> uninstallEntries()
{
    std::vector<UninstallEntry> entries;
    HKEY all = nullptr;
    // KEY_WOW64_64KEY selects the 64-bit view of the registry whichever kind of process asks;
    // without it a 32-bit driver would be shown other entries.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall", 0,
                      KEY_READ | KEY_WOW64_64KEY, &all)
        != ERROR_SUCCESS)
        return entries;
    wchar_t name[256];
    for (DWORD index = 0;; ++index) {
        // RegEnumKeyExW replaces the length with that of the name it found, so it must be set to
        // the full buffer again for each key.
        DWORD length = std::size(name);
        if (RegEnumKeyExW(all, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        HKEY entry = nullptr;
        if (RegOpenKeyExW(all, name, 0, KEY_READ | KEY_WOW64_64KEY, &entry) != ERROR_SUCCESS)
            continue;
        // Matches are collected, not just the first, so that install notices when an upgrade
        // leaves the older version's entry beside the new one.
        if (registryText(entry, L"DisplayName") == "Quillmere")
            entries.push_back({registryText(entry, L"DisplayVersion"), registryText(entry, L"Publisher")});
        RegCloseKey(entry);
    }
    RegCloseKey(all);
    return entries;
}

// The system allocates the path and the caller has to free it, hence the copy before
// CoTaskMemFree.
std::wstring knownFolder(REFKNOWNFOLDERID folder)
{
    PWSTR path = nullptr;
    if (SHGetKnownFolderPath(folder, 0, nullptr, &path) != S_OK)
        fail("no known folder");
    std::wstring copy = path;
    CoTaskMemFree(path);
    return copy;
}

// True for folders as well as files; uninstall relies on that to see that the program's folder is
// gone.
bool exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Looked up on first use and then kept for the rest of the run.
const std::wstring& installFolder()
{
    static const std::wstring folder = knownFolder(FOLDERID_ProgramFiles) + L"\\Quillmere";
    return folder;
}

// The Start-menu shortcut: in the common Start menu as Windows puts it for
// a per-machine install, or in the user's, where Wine's installer puts it.
bool startMenuShortcutExists()
{
    for (REFKNOWNFOLDERID folder : {FOLDERID_CommonPrograms, FOLDERID_Programs})
        if (exists(knownFolder(folder) + L"\\Quillmere.lnk"))
            return true;
    return false;
}

void install(const std::wstring& previousMsi, const std::wstring& currentMsi)
{
    step("an older version installed, then this one over it");
    runInstaller(L"/i \"" + previousMsi + L"\" /qn", "install the older version");
    if (uninstallEntries().size() != 1 || uninstallEntries().front().version.rfind("1.0.0", 0) != 0)
        fail("the older version has no uninstall entry of its own");
    runInstaller(L"/i \"" + currentMsi + L"\" /qn", "install this version over the older one");
    const std::vector<UninstallEntry> entries = uninstallEntries();
    if (entries.size() != 1)
        fail(std::to_string(entries.size()) + " uninstall entries after the upgrade, expected 1");
    const std::string version = ProgramVersion;
    // The entry's version must be the beginning of ProgramVersion, as "2.1.0" is of "2.1.0-beta".
    // The empty string begins every text, so a minimum of five characters, the length of "2.1.0",
    // keeps a missing version from passing.
    if (version.rfind(entries.front().version, 0) != 0 || entries.front().version.size() < 5)
        fail("the uninstall entry shows version \"" + entries.front().version + "\"");
    expectEqual("publisher", entries.front().publisher, "Tarq");
    for (const wchar_t* file : {L"quillmere.exe", L"quillmere-cli.exe", L"README.txt", L"LICENSE.txt"})
        if (!exists(installFolder() + L"\\" + file))
            fail("not installed: " + platform::utf8Text(file));
    if (!startMenuShortcutExists())
        fail("no Start-menu shortcut");
}

// The program must have ended by now, because files in use could not be removed and the folder
// would remain. closeProgram at the end of manyDevices sees to that.
void uninstall(const std::wstring& currentMsi)
{
    step("uninstalled, nothing of it is left");
    runInstaller(L"/x \"" + currentMsi + L"\" /qn", "uninstall");
    if (!uninstallEntries().empty())
        fail("the uninstall entry is still there");
    if (exists(installFolder()))
        fail("Program Files\\Quillmere is still there");
    if (startMenuShortcutExists())
        fail("the Start-menu shortcut is still there");
}

// The address travels inside the message itself, highest byte first, so no remote memory is
// needed: 10, 99, 0, 31 is sent as 0x0A63001F.
void setAddress(HWND dialog, int id, BYTE a, BYTE b, BYTE c, BYTE d)
{
    SendMessageW(GetDlgItem(dialog, id), IPM_SETADDRESS, 0, MAKEIPADDRESS(a, b, c, d));
}

// Starts the installed window; the one started before has ended.
void startProgram()
{
    // The last use of the earlier process: RemoteMemory objects made for it must be gone by here,
    // since their destructors use programProcess.
    if (programProcess != nullptr)
        CloseHandle(programProcess);
    const std::wstring program = installFolder() + L"\\quillmere.exe";
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // The command line repeats the path in quotes because Program Files contains a space and the
    // program would otherwise see it split into two arguments.
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &started))
        fail("cannot start " + platform::utf8Text(program));
    CloseHandle(started.hThread);
    programProcess = started.hProcess;
    programId = started.dwProcessId;
}

// A clean end needs both the exit within ten seconds and the code 0. The handle is left open for
// startProgram to close.
void closeProgram(HWND main)
{
    PostMessageW(main, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(programProcess, 10000) != WAIT_OBJECT_0)
        fail("the program did not end after its window closed");
    DWORD code = 1;
    GetExitCodeProcess(programProcess, &code);
    if (code != 0)
        fail("the program ended with " + std::to_string(code));
}

// The second adapter has the 5,000 devices of the script's second
// simulator: listed, and the window answering, soon after the launch.
void manyDevices()
{
    step("5,000 devices behind the second adapter");
    using Clock = std::chrono::steady_clock;
    const auto launched = Clock::now();
    startProgram();
    HWND adapters = waitForDialog(texts::AdapterCaption);
    const auto asked = Clock::now();
    // The row is set by a sent message before OK is posted, so the dialog reads the new choice.
    // Row 1 is the second adapter, as the list counts from 0.
    SendDlgItemMessageW(adapters, IDC_ADAPTERS, LB_SETCURSEL, 1, 0);
    press(adapters, IDOK);
    const auto chosen = Clock::now();
    HWND main = waitForDialog(texts::MainTitle);
    // Compared before closeProgram below lets the program store its place again: what is read here
    // is what the scenario's close left, the window having been moved to 40, 30.
    expectEqual("the place it opens at", placementText(main), settingsText(L"WindowPlacement"));
    ListView list{GetDlgItem(main, IDC_DEVICE_LIST), {}};
    waitFor("5,000 devices listed", [&] { return list.rows() == 5000; });
    // Answering: its queue is read, and the list gives its cells.
    DWORD_PTR answer = 0;
    // WM_NULL does nothing, so the time until it returns is the time the window needs to get back
    // to its messages.
    if (!SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &answer))
        fail("the window does not answer with 5,000 devices listed");
    const auto listed = Clock::now();
    expectEqual("the first of 5,000", list.cell(0, ColumnAddress), "10.99.1.1");
    expectEqual("the last of 5,000", list.cell(4999, ColumnAddress), "10.99.20.136");
    const auto ms = [](auto from, auto to) {
        return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count());
    };
    step("launch to the adapter choice " + ms(launched, asked) + " ms, choice to 5,000 listed and answering "
         + ms(chosen, listed) + " ms");
    closeProgram(main);
}

void putOnClipboard(const std::wstring& text)
{
    if (!OpenClipboard(nullptr))
        fail("no clipboard");
    EmptyClipboard();
    // The clipboard requires movable memory. One character more than the text makes room for the
    // terminating null, so even an empty text is a valid entry.
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    std::copy_n(text.c_str(), text.size() + 1, static_cast<wchar_t*>(GlobalLock(copy)));
    GlobalUnlock(copy);
    // From here on the memory belongs to the system, so it is not freed in this function.
    SetClipboardData(CF_UNICODETEXT, copy);
    CloseClipboard();
}

// What an IP address control holds, as a dotted quad.
std::string controlAddress(HWND control, RemoteMemory& memory)
{
    DWORD* address = memory.put(DWORD{0});
    SendMessageW(control, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(address));
    const auto value = memory.get<DWORD>();
    return std::to_string(FIRST_IPADDRESS(value)) + "." + std::to_string(SECOND_IPADDRESS(value)) + "."
           + std::to_string(THIRD_IPADDRESS(value)) + "." + std::to_string(FOURTH_IPADDRESS(value));
}

// Keys as the keyboard gives them, to the foreground window's focus: the
// program reads Ctrl's state and the menu key as it would from a user.
void pressKeys(std::initializer_list<WORD> held, WORD key)
{
    // The keys go out in one SendInput call, so no other input can come between them. For
    // {VK_CONTROL} and 'C' the order is Ctrl down, C down, C up, Ctrl up. They reach whatever
    // window is in front, so callers bring theirs forward first.
    std::vector<INPUT> inputs;
    const auto add = [&](WORD code, DWORD flags) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = code;
        input.ki.dwFlags = flags;
        inputs.push_back(input);
    };
    for (WORD code : held)
        add(code, 0);
    add(key, 0);
    add(key, KEYEVENTF_KEYUP);
    for (WORD code : held)
        add(code, KEYEVENTF_KEYUP);
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

std::string clipboardText()
{
    std::string text;
    // The clipboard can be open in another process, such as the program while it copies. The empty
    // text then just makes the caller's waitFor try again.
    if (!OpenClipboard(nullptr))
        return text;
    // The handle still belongs to the clipboard: it is unlocked after reading but not freed, and
    // the text is copied out before the clipboard is closed.
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        text = platform::utf8Text(static_cast<const wchar_t*>(GlobalLock(data)));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

// The program's open popup menu, or none.
HWND programMenu()
{
    // #32768 is the system's class for popup menus. They have no caption to search by, so the
    // process and the class have to identify one.
    HWND found = nullptr;
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t className[16] = L"";
            GetClassNameW(window, className, std::size(className));
            if (owner == programId && IsWindowVisible(window) && std::wstring(className) == L"#32768") {
                *reinterpret_cast<HWND*>(data) = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// The row menu from the keyboard (the menu key, at the selected row), its
// item `steps` moves down from the top (up from the bottom when negative).
void chooseFromRowMenu(HWND main, int steps)
{
    // SendInput has no target window, so without this the menu key could go to another program.
    SetForegroundWindow(main);
    // The menu key opens the list's menu only with the focus on the list, where
    // a dialog that closed (the save dialog) need not have given it back.
    SendMessageTimeoutW(main, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(main, IDC_DEVICE_LIST)), TRUE,
                        SMTO_ABORTIFHUNG, 5000, nullptr);
    pressKeys({}, VK_APPS);
    waitFor(
        "the row menu", [] { return programMenu() != nullptr; }, 5s);
    // The first Down lands on the top item and the first Up on the bottom one, and separators are
    // skipped. So 2 is Copy MAC Address, -1 is Wait for Replies and -2 is Save List As.
    for (int moved = 0; moved < std::abs(steps); ++moved)
        pressKeys({}, steps > 0 ? VK_DOWN : VK_UP);
    // The wait that follows keeps later keys from being swallowed by a menu that is still open.
    pressKeys({}, VK_RETURN);
    waitFor(
        "the row menu to close", [] { return programMenu() == nullptr; }, 5s);
}

void copying(HWND main, ListView& list)
{
    step("Ctrl+C and the row menu: the row's texts on the clipboard");
    list.select(list.rowWith(ColumnName, "New camera"));
    SetForegroundWindow(main);
    // Empties the clipboard, so that the text waited for below can come only from this Ctrl+C and
    // not from an earlier copy.
    putOnClipboard(L"");
    pressKeys({VK_CONTROL}, 'C');
    const std::string row = "10.99.0.10\t00:0A:1B:00:10:03\tNew camera\tTarq CAM-1 Network Camera";
    waitFor(
        "the row copied", [&] { return clipboardText() == row; }, 5s);
    // Copy IP Address, Copy MAC Address, -, Configure, Set IP Address, Assign Addresses..., -, Save List As...,
    // Wait for Replies...
    chooseFromRowMenu(main, 2);
    waitFor(
        "the MAC copied", [] { return clipboardText() == "00:0A:1B:00:10:03"; }, 5s);
}

void savingTheList(HWND main, const std::wstring& folder)
{
    step("Save List As: the system's save dialog, CSV unless JSON is chosen");
    chooseFromRowMenu(main, -2);
    HWND save = waitForDialog(texts::SaveListCaption);
    // The name without a suffix: the chosen type (CSV, the first) gives it.
    const std::wstring name = folder + L"\\devices";
    constexpr int FileNameCombo = 0x47c, FileNameEdit = 0x480; // the dialog's own ids, by version
    // The combo box is tried first and the plain edit field is the fallback, since a given version
    // of the dialog has one or the other.
    HWND field =
        GetDlgItem(save, FileNameCombo) != nullptr ? GetDlgItem(save, FileNameCombo) : GetDlgItem(save, FileNameEdit);
    // WM_SETTEXT is among the messages whose text the system carries across processes, so a
    // pointer into the driver's own memory will do.
    SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
    press(save, IDOK);
    waitUntilClosed(save, "the save dialog");
    // Answered once the program is back at its queue: the file is written by then.
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
    const std::wstring saved = name + L".csv";
    // Read in binary, because text mode would turn CR LF into LF and hide a wrong line end. The
    // backslashes in the second name are characters of the file: the escapes the list shows are
    // saved as shown.
    expectEqual("the saved CSV", fileText(saved, true),
                "IP Address,MAC Address,Name,Product\r\n"
                "10.99.0.10,00:0A:1B:00:10:03,New camera,Tarq CAM-1 Network Camera\r\n"
                "10.99.0.20,00:0A:1B:00:10:02,Caf\xc3\xa9\\x07\\u202E,Tarq NB-100 Network Bridge\r\n"
                "10.99.0.30,00:0A:1B:00:10:04,Rack console,Tarq SC-8 Serial Console\r\n");
}

// A slow link's longer wait, from the row menu's last item: the wait in use
// shown, Escape (Cancel) keeping it, Enter (OK) keeping the new one where the
// command line reads it too, and a search again.
void waitingForReplies(HWND main, ListView& list)
{
    step("Wait for Replies: the wait shown, Escape, then two steps up kept with Enter and searched with");
    chooseFromRowMenu(main, -1);
    HWND dialog = waitForDialog(texts::QuietWaitCaption);
    // The wait that applies while no QuietWait setting is stored; a value left from an earlier run
    // would fail here.
    expectEqual("the wait in use", itemText(dialog, IDC_QUIET_WAIT), "1000");
    screenshot("quiet-wait-dialog", {main, dialog});
    SetForegroundWindow(dialog);
    pressKeys({}, VK_ESCAPE);
    waitUntilClosed(dialog, "Wait for Replies");
    // Checked only after the dialog has closed, when a value it kept would already be in the
    // registry.
    if (hasSetting(L"QuietWait"))
        fail("Cancel kept a wait");

    chooseFromRowMenu(main, -1);
    dialog = waitForDialog(texts::QuietWaitCaption);
    // Two steps up from the field, which has the focus.
    SetForegroundWindow(dialog);
    // Two steps take the field from 1000 to 2000, so one is 500. Injected keys are handled later,
    // which is why the field is polled before Enter confirms it.
    pressKeys({}, VK_UP);
    pressKeys({}, VK_UP);
    waitFor(
        "the wait stepped up to 2000", [&] { return itemText(dialog, IDC_QUIET_WAIT) == "2000"; }, 5s);
    pressKeys({}, VK_RETURN);
    waitUntilClosed(dialog, "Wait for Replies");
    // This state has to be seen before the devices are waited for: the three rows from before
    // would satisfy that wait at once, although no new search had begun.
    waitFor(
        "\"Searching...\"", [&] { return list.cell(0, ColumnAddress) == texts::Searching; }, 5s);
    if (settingsNumber(L"QuietWait") != 2000)
        fail("QuietWait is " + std::to_string(settingsNumber(L"QuietWait")) + ", expected 2000");
    waitFor("the devices again", [&] { return list.rows() == 3 && list.cell(0, ColumnMac) != ""; });
    // The 5,000 devices' launch is timed with the engine's own wait.
    RegDeleteKeyValueW(HKEY_CURRENT_USER, SettingsKey, L"QuietWait");
}

// A move to a monitor of another DPI, as Windows tells the window of it:
// the columns keep their share of the list.
void dpiChange(HWND main, ListView& list)
{
    step("a DPI change: 96 to 144 and back, the columns scaled with it");
    // The widths before the change are the measure for both directions, so the window must be at
    // 96 DPI on entry.
    std::vector<int> widths;
    for (int column = 0; column < ColumnCount; ++column)
        widths.push_back(static_cast<int>(SendMessageW(list.list, LVM_GETCOLUMNWIDTH, column, 0)));
    // The message carries a pointer to the suggested frame, which therefore lies in the program's
    // memory. Suggesting the frame the window already has leaves its place and size out of the
    // test. The message is sent, so the columns have been scaled when this returns.
    const auto announce = [&](int dpi) {
        RECT frame;
        GetWindowRect(main, &frame);
        RemoteMemory suggested;
        SendMessageW(main, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(suggested.put(frame)));
    };
    announce(144);
    for (int column = 0; column < ColumnCount; ++column) {
        const int width = static_cast<int>(SendMessageW(list.list, LVM_GETCOLUMNWIDTH, column, 0));
        // 144 / 96 is 3 / 2: a column of 125 pixels is expected at 187, the half pixel being cut
        // off. The tolerance of one pixel allows for a program that rounds the other way.
        const int expected = widths[static_cast<std::size_t>(column)] * 3 / 2;
        if (std::abs(width - expected) > 1)
            fail("column " + std::to_string(column) + " is " + std::to_string(width) + " pixels at 144 DPI, expected "
                 + std::to_string(expected));
    }
    // Going back also checks that the two roundings do not add up, and leaves the window at the
    // DPI the following steps started from.
    announce(96);
    for (int column = 0; column < ColumnCount; ++column) {
        const int width = static_cast<int>(SendMessageW(list.list, LVM_GETCOLUMNWIDTH, column, 0));
        if (std::abs(width - widths[static_cast<std::size_t>(column)]) > 1)
            fail("column " + std::to_string(column) + " did not return to its width at 96 DPI");
    }
}

// The steps build on one another and cannot be reordered freely: the address set for the camera
// appears in the copied row and the saved file, and the window place stored at the end is what
// manyDevices expects on the next start.
void scenario(const std::wstring& urlLog, const std::wstring& folder)
{
    step("the adapter choice, the host having two adapters (and \"All adapters\")");
    HWND adapters = waitForDialog(texts::AdapterCaption);
    HWND adapterList = GetDlgItem(adapters, IDC_ADAPTERS);
    const auto adapterCount = SendMessageW(adapterList, LB_GETCOUNT, 0, 0);
    if (adapterCount != 3)
        fail("the adapter list has " + std::to_string(adapterCount) + " rows, expected 3");
    wchar_t first[256] = L"";
    // List box texts are carried across processes by the system, so a local buffer works here,
    // unlike with the list view.
    SendMessageW(adapterList, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(first));
    // Only the beginning is compared, since the row may say more than the address.
    if (platform::utf8Text(first).rfind("10.50.0.2", 0) != 0)
        fail("the first adapter is \"" + platform::utf8Text(first) + "\", expected 10.50.0.2");
    if (SendMessageW(adapterList, LB_GETCURSEL, 0, 0) != 0)
        fail("the first adapter is not proposed");
    screenshot("adapter-dialog", {adapters});
    press(adapters, IDOK);
    waitUntilClosed(adapters, "the adapter choice");

    step("the list fills with the simulated devices");
    HWND main = waitForDialog(texts::MainTitle);
    // The empty braces allocate the remote memory, so the program must be running. The list's
    // handle is kept for the whole scenario, through which the main window stays open.
    ListView list{GetDlgItem(main, IDC_DEVICE_LIST), {}};
    // The count alone is not enough: the MAC cell shows that the first row is a device and has
    // been filled in.
    waitFor("three devices listed", [&] { return list.rows() == 3 && list.cell(0, ColumnMac) != ""; });
    for (int row = 0; row < 3; ++row)
        expectEqual("row " + std::to_string(row), joined(list.row(row)),
                    joined(SimulatedRows[static_cast<std::size_t>(row)]));
    if (list.image(0) != 1 || list.image(1) != 0)
        fail("the rows' pictures are " + std::to_string(list.image(0)) + ", " + std::to_string(list.image(1)));
    // Checked because the next step depends on it: Configure is pressed without selecting a row,
    // so it acts on the first one, the camera.
    if (list.selected() != 0)
        fail("the rebuild did not select the first row");
    screenshot("main-window", {main});

    step("Configure on the device without an address: Set IP Address first");
    press(main, IDC_CONFIGURE);
    HWND setIp = waitForDialog("Set Tarq CAM-1 Network Camera IP Address");
    expectEqual("product label", itemText(setIp, IDC_PRODUCT), "Tarq CAM-1 Network Camera");
    expectEqual("MAC label", itemText(setIp, IDC_MAC), "00:0A:1B:00:10:03");
    // ADDRESS/BITS pasted into a field of the address fills the mask too.
    putOnClipboard(L"10.99.0.10/16");
    // The paste goes to one of the edit fields inside the address control, where a user's caret
    // would be. It is posted, so the address has to be waited for.
    PostMessageW(GetWindow(GetDlgItem(setIp, IDC_ADDRESS), GW_CHILD), WM_PASTE, 0, 0);
    RemoteMemory memory;
    waitFor(
        "the pasted address", [&] { return controlAddress(GetDlgItem(setIp, IDC_ADDRESS), memory) == "10.99.0.10"; },
        5s);
    // 16 bits set from the top are the first two bytes: 255.255.0.0.
    expectEqual("the mask pasted with it", controlAddress(GetDlgItem(setIp, IDC_SUBNET_MASK), memory), "255.255.0.0");
    setAddress(setIp, IDC_GATEWAY, 10, 99, 0, 1);
    screenshot("set-ip-dialog", {main, setIp});
    press(setIp, IDOK);

    step("the pause, the probe, a new discovery, then the page opened");
    waitFor("the page request", [&] { return fileText(urlLog).find("http://10.99.0.10") != std::string::npos; });
    // The whole log is compared, so a page opened twice, or at another address first, fails. The
    // log must be empty when the run begins.
    expectEqual("pages requested", fileText(urlLog), "http://10.99.0.10\n");
    waitFor("the device at its new address", [&] { return list.rowWith(ColumnAddress, "10.99.0.10") >= 0; });

    step("Set IP Address on a device with its own password: a wrong one is refused");
    // The list is rebuilt after the address change, so the row is looked up only when it is
    // complete again.
    waitFor("three devices listed again",
            [&] { return list.rows() == 3 && list.rowWith(ColumnName, "Rack console") >= 0; });
    list.select(list.rowWith(ColumnName, "Rack console"));
    press(main, IDC_SET_IP);
    setIp = waitForDialog("Set Tarq SC-8 Serial Console IP Address");
    setAddress(setIp, IDC_ADDRESS, 10, 99, 0, 31);
    press(setIp, IDOK);
    HWND password = waitForDialog(texts::PasswordCaption);
    SendMessageW(GetDlgItem(password, IDC_PASSWORD), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"wrong"));
    screenshot("password-dialog", {main, setIp, password});
    press(password, IDOK);
    // The message box has the main window's caption.
    HWND box = waitForDialog(texts::ProductName, main);
    expectEqual("the refusal", boxMessage(box),
                "Failed to set IP address. Error code: 4\nMessage from device: Wrong password for Rack console");
    screenshot("refusal", {main, box});
    press(box, IDOK);
    waitUntilClosed(setIp, "Set IP Address");

    step("the About box");
    press(main, IDC_HELP_ABOUT);
    HWND about = waitForDialog("About Quillmere");
    expectEqual("product", itemText(about, IDC_ABOUT_PRODUCT), "Quillmere");
    expectEqual("version", itemText(about, IDC_ABOUT_VERSION), std::string("Version ") + ProgramVersion);
    screenshot("about-box", {main, about});
    press(about, IDOK);
    waitUntilClosed(about, "the About box");

    step("F5: searching, then the devices again");
    // Posted straight to the list, so it works whichever window has the focus.
    PostMessageW(list.list, WM_KEYDOWN, VK_F5, 0);
    waitFor(
        "\"Searching...\"", [&] { return list.cell(0, ColumnAddress) == texts::Searching; }, 5s);
    waitFor("the devices again", [&] { return list.rows() == 3 && list.cell(0, ColumnMac) != ""; });

    copying(main, list);
    savingTheList(main, folder);
    waitingForReplies(main, list);
    dpiChange(main, list);

    step("closing ends the program with 0 and keeps the choices");
    // Moved, so that the place kept is not the one it opened at.
    SetWindowPos(main, nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    waitFor(
        "the window moved", [&] { return placementText(main).rfind("40,30,", 0) == 0; }, 5s);
    // Taken before closing, since the window cannot be measured afterwards.
    const std::string placement = placementText(main);
    closeProgram(main);
    expectEqual("WindowPlacement", settingsText(L"WindowPlacement"), placement);
    // The address as a number, highest byte first: 0x0A, 0x32, 0x00, 0x02 are 10, 50, 0, 2, the
    // adapter proposed and accepted at the start.
    if (settingsNumber(L"LastAdapter") != 0x0A320002)
        fail("LastAdapter is not 10.50.0.2");
}

} // namespace

// One program in two roles: the driver itself, and the recorder that the shell starts while the
// driver is in the middle of its scenario.
int wmain(int argc, wchar_t** argv)
{
    // Handled before everything else, so that a recording call neither installs nor registers
    // anything.
    if (argc == 4 && std::wstring(argv[1]) == L"--record-url") {
        // Appending puts each address on a line of its own after earlier ones. The temporary
        // stream is closed at the end of the statement, so the line is in the file before the
        // process ends.
        std::ofstream(std::filesystem::path{argv[2]}, std::ios::app) << platform::utf8Text(argv[3]) << "\n";
        return 0;
    }
    if (argc < 4)
        fail("usage: window_driver PREVIOUS.msi CURRENT.msi URL_LOG [SCREENSHOT_DIR]");
    if (argc > 4)
        screenshotDir = platform::utf8Text(argv[4]);
    const auto start = std::chrono::steady_clock::now();
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // Registered before the program is started, so that the first page it asks for already reaches
    // the recorder and not a browser.
    registerUrlRecorder(self, argv[3]);
    drawOwnFrames();
    install(argv[1], argv[2]);

    step("started from Program Files");
    startProgram();
    // The list is saved beside the address log.
    scenario(argv[3], std::filesystem::path(argv[3]).parent_path().wstring());
    // Runs after the scenario has closed the first instance, whose process handle startProgram
    // replaces.
    manyDevices();
    uninstall(argv[2]);
    step("done in "
         + std::to_string(
             std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count())
         + " s");
    return 0;
}
