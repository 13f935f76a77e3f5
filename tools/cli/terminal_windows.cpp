#include "tools/cli/terminal.h"

#include <cstdlib>
#include <string>

#include <windows.h>

#include "platform/wide_text.h"

namespace quillmere::cli {

namespace {

// Room for one read of what the user typed; a longer line takes several.
constexpr DWORD ReadRoom = 256;

HANDLE standardHandle(Stream stream)
{
    return GetStdHandle(stream == Stream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

// The console's modes and code page outlive this program: what it changed is
// given back when it ends.
struct SavedConsole {
    UINT outputCodePage = 0;
    DWORD modes[2]{};
    bool changed[2]{};
} savedConsole;

void restoreConsoleOutput()
{
    for (int i = 0; i < 2; ++i)
        if (savedConsole.changed[i])
            SetConsoleMode(standardHandle(i == 0 ? Stream::Output : Stream::Error), savedConsole.modes[i]);
    if (savedConsole.outputCodePage != 0)
        SetConsoleOutputCP(savedConsole.outputCodePage);
}

// For the Ctrl+C handler, which must give the console its echo back.
HANDLE quietInput = INVALID_HANDLE_VALUE;
DWORD savedInputMode = 0;

BOOL WINAPI restoreEchoAndDie(DWORD)
{
    SetConsoleMode(quietInput, savedInputMode);
    return FALSE; // the next handler, the system's own, ends the program
}

// For the handler that erases the status line.
std::string_view lineErase;
const std::atomic<bool>* lineShown = nullptr;

BOOL WINAPI eraseLineAndDie(DWORD)
{
    DWORD written = 0;
    if (lineShown->load())
        WriteFile(standardHandle(Stream::Error), lineErase.data(), static_cast<DWORD>(lineErase.size()), &written,
                  nullptr);
    return FALSE; // the next handler, the system's own, ends the program
}

HANDLE openConsole(const wchar_t* name)
{
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       0, nullptr);
}

} // namespace

bool isTerminal(Stream stream)
{
    // A console, not merely a character device: NUL is one too.
    DWORD mode = 0;
    return GetConsoleMode(standardHandle(stream), &mode) != 0;
}

void prepareTerminal()
{
    bool any = false;
    for (int i = 0; i < 2; ++i) {
        const HANDLE handle = standardHandle(i == 0 ? Stream::Output : Stream::Error);
        if (!GetConsoleMode(handle, &savedConsole.modes[i]))
            continue;
        any = true;
        savedConsole.changed[i] =
            SetConsoleMode(handle, savedConsole.modes[i] | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
    }
    if (!any)
        return;
    savedConsole.outputCodePage = GetConsoleOutputCP();
    SetConsoleOutputCP(CP_UTF8);
    std::atexit(restoreConsoleOutput);
}

void eraseOnEndingSignal(std::string_view erase, const std::atomic<bool>& shown)
{
    lineErase = erase;
    lineShown = &shown;
    SetConsoleCtrlHandler(eraseLineAndDie, TRUE);
}

struct QuietTerminal::Handle {
    HANDLE input = INVALID_HANDLE_VALUE;
    HANDLE output = INVALID_HANDLE_VALUE;
    std::string typed; // UTF-8 of the last read, handed out byte by byte
    std::size_t next = 0;
    wchar_t carried = 0; // the first half of a pair that the last read split
};

QuietTerminal::QuietTerminal() : handle_(std::make_unique<Handle>())
{
    const HANDLE input = openConsole(L"CONIN$");
    DWORD mode = 0;
    if (input == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &mode)) {
        if (input != INVALID_HANDLE_VALUE)
            CloseHandle(input);
        return;
    }
    handle_->input = quietInput = input;
    handle_->output = openConsole(L"CONOUT$");
    savedInputMode = mode;
    SetConsoleCtrlHandler(restoreEchoAndDie, TRUE);
    SetConsoleMode(input, (mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT);
}

QuietTerminal::~QuietTerminal()
{
    if (!isOpen())
        return;
    SetConsoleMode(handle_->input, savedInputMode);
    SetConsoleCtrlHandler(restoreEchoAndDie, FALSE);
    CloseHandle(handle_->input);
    if (handle_->output != INVALID_HANDLE_VALUE)
        CloseHandle(handle_->output);
    quietInput = INVALID_HANDLE_VALUE;
}

bool QuietTerminal::isOpen() const
{
    return handle_->input != INVALID_HANDLE_VALUE;
}

void QuietTerminal::write(std::string_view text)
{
    const std::wstring wide = platform::wideText(text);
    DWORD written = 0;
    WriteConsoleW(handle_->output, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

bool QuietTerminal::read(char& c)
{
    Handle& h = *handle_;
    while (h.next == h.typed.size()) {
        std::wstring buffer(ReadRoom, L'\0');
        std::size_t start = 0;
        if (h.carried != 0) {
            buffer[start++] = h.carried;
            h.carried = 0;
        }
        DWORD got = 0;
        if (!ReadConsoleW(h.input, buffer.data() + start, static_cast<DWORD>(ReadRoom - start), &got, nullptr)
            || got == 0)
            return false;
        buffer.resize(start + got);
        // Ctrl+Z at the start of a line is the console's end of input.
        if (buffer.starts_with(L'\x1A'))
            return false;
        if (const wchar_t last = buffer.back(); last >= 0xD800 && last <= 0xDBFF) {
            h.carried = last;
            buffer.pop_back();
        }
        h.typed = platform::utf8Text(buffer);
        std::erase(h.typed, '\r'); // Enter reads as "\r\n"
        h.next = 0;
    }
    c = h.typed[h.next++];
    // Echo is off for Enter too; the new line it would have shown.
    if (c == '\n')
        write("\r\n");
    return true;
}

} // namespace quillmere::cli
