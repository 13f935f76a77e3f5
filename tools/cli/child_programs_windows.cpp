/*
 * Runs several programs at the same time and keeps what they write, with one reader thread for
 * each pipe. `start` builds the command line and gives the child NUL as input and two pipes for
 * its output and errors; runChildren then starts the readers, joins them all, and only after that
 * waits for the processes and fetches their exit codes. A reader finishes when its pipe ends,
 * which requires the parent to have closed its own write ends first.
 */
#include "tools/cli/child_programs.h"

#include <algorithm>
#include <functional>
#include <thread>

#include <windows.h>

#include "platform/wide_text.h"

namespace quillmere::cli {

namespace {

// One argument quoted as the C runtime splits a command line back into arguments.
std::wstring quoted(const std::wstring& argument)
{
    // Backslashes alone need no quoting, as they are special only before a quote. An empty
    // argument must be quoted, or it would vanish from the command line.
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos)
        return argument;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    // Backslashes are held back until the next character shows what they mean. For one backslash
    // followed by a quote, 2 * 1 + 1 = 3 are written and then the quote; before any other
    // character they are written as they came.
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(2 * backslashes, L'\\');
    return out + L"\"";
}

// Reads `pipe` to its end into `text`, keeping at most `limit` bytes; `cut` says whether more came.
void drain(HANDLE pipe, std::string& text, std::size_t limit, char& cut)
{
    char buffer[65536];
    DWORD got = 0;
    // Reading goes on past the limit and drops the surplus, so the child never blocks on a full
    // pipe. The loop ends when ReadFile fails, as it does once the last write end is closed.
    while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        const std::size_t room = limit - std::min(limit, text.size());
        const std::size_t kept = std::min<std::size_t>(room, got);
        text.append(buffer, kept);
        if (kept < got)
            cut = 1;
    }
    CloseHandle(pipe);
}

// `run` points into the caller's vector. The pipe handles pass to the reader threads, which close
// them; the process handle stays open until the exit code has been read.
struct Running {
    ChildRun* run;
    HANDLE process = nullptr;
    HANDLE output = nullptr;
    HANDLE errors = nullptr;
};

bool start(ChildRun& run, Running& running)
{
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE outputWrite = nullptr, errorsWrite = nullptr;
    HANDLE input =
        CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0, nullptr);
    // The pipes are created inheritable for the child's sake, then the read ends are taken out
    // again, as they belong to the parent only. The chain stops at the first failure and leaves
    // the later handles null.
    bool made = input != INVALID_HANDLE_VALUE && CreatePipe(&running.output, &outputWrite, &inherited, 0)
                && CreatePipe(&running.errors, &errorsWrite, &inherited, 0)
                && SetHandleInformation(running.output, HANDLE_FLAG_INHERIT, 0)
                && SetHandleInformation(running.errors, HANDLE_FLAG_INHERIT, 0);
    std::wstring commandLine;
    for (const std::string& argument : run.arguments)
        commandLine += (commandLine.empty() ? L"" : L" ") + quoted(platform::wideText(argument));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = outputWrite;
    startup.hStdError = errorsWrite;
    PROCESS_INFORMATION process{};
    // The program is looked up as the system does it (the PATH among others).
    made = made
           && CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                             &startup, &process);
    // Fetched at once, because the CloseHandle calls below may change the last error.
    const DWORD error = GetLastError();
    // Closed whether or not the program started. A write end left open here would keep the pipe
    // from ending, and the next child started would inherit it as well.
    for (HANDLE handle : {input, outputWrite, errorsWrite})
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    // After a failure no reader thread takes over the read ends, so they are closed here.
    if (!made) {
        for (HANDLE handle : {running.output, running.errors})
            if (handle != nullptr)
                CloseHandle(handle);
        run.startError = "cannot run " + run.arguments.front() + ": " + platform::systemErrorText(error);
        return false;
    }
    CloseHandle(process.hThread);
    running.process = process.hProcess;
    run.started = true;
    return true;
}

} // namespace

void runChildren(std::vector<ChildRun>& runs, std::size_t outputLimit)
{
    std::vector<Running> running;
    for (ChildRun& run : runs) {
        Running child{&run};
        if (start(run, child))
            running.push_back(child);
    }
    // A pipe each thread: a child that fills one of them while we wait on the other would never end.
    std::vector<char> cut(2 * running.size(), 0);
    std::vector<std::thread> readers;
    for (std::size_t i = 0; i < running.size(); ++i) {
        ChildRun& run = *running[i].run;
        // Each thread writes to a char of its own, so no lock is needed; a vector<bool> would pack
        // several flags into one byte. Child i uses flags 2i and 2i + 1.
        readers.emplace_back(drain, running[i].output, std::ref(run.output), outputLimit, std::ref(cut[2 * i]));
        readers.emplace_back(drain, running[i].errors, std::ref(run.errors), outputLimit, std::ref(cut[2 * i + 1]));
    }
    // The texts and the cut flags may be read only after the threads that fill them have been
    // joined.
    for (std::thread& reader : readers)
        reader.join();
    for (std::size_t i = 0; i < running.size(); ++i)
        running[i].run->outputCut = cut[2 * i] != 0 || cut[2 * i + 1] != 0;
    for (Running& child : running) {
        WaitForSingleObject(child.process, INFINITE);
        DWORD status = 0;
        GetExitCodeProcess(child.process, &status);
        // The code is an unsigned 32-bit value, so a large one turns negative: 0xC0000005 becomes
        // -1073741819.
        child.run->exitStatus = static_cast<int>(status);
        CloseHandle(child.process);
    }
}

} // namespace quillmere::cli
