#pragma once

#include <atomic>
#include <memory>
#include <string_view>

namespace quillmere::cli {

// What the tool asks of the terminal, one implementation per system.

enum class Stream { Output, Error };

// Whether `stream` goes to a terminal (a console window on Windows) rather
// than to a pipe or a file.
bool isTerminal(Stream stream);

// Has the terminal show what the tool writes as a Linux terminal does: UTF-8
// text, and the control sequences of the progress line and of --watch. For
// as long as the program runs.
void prepareTerminal();

// From now on a signal that ends the program (Ctrl+C, SIGTERM, SIGHUP,
// SIGQUIT; on Windows Ctrl+C, Ctrl+Break or the console closed) first writes
// `erase` to standard error if `shown` holds, so that a status line does not
// stay in front of the shell's prompt. Signals the program already handles
// are left to it. `erase` and `shown` live as long as the program.
void eraseOnEndingSignal(std::string_view erase, const std::atomic<bool>& shown);

// The user's terminal with echo off for as long as the object lives, for a
// password; echo comes back also when a signal (Ctrl+C) ends the program
// meanwhile. Enter still shows as a new line.
class QuietTerminal {
public:
    QuietTerminal();
    ~QuietTerminal();
    QuietTerminal(const QuietTerminal&) = delete;
    QuietTerminal& operator=(const QuietTerminal&) = delete;

    // False when there is no terminal to ask on.
    bool isOpen() const;
    void write(std::string_view text);
    // The next byte (UTF-8) of what the user types, '\n' for Enter; false at
    // the end of the input.
    bool read(char& c);

private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
};

} // namespace quillmere::cli
