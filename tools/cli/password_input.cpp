#include "tools/cli/password_input.h"

#include <csignal>
#include <iostream>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "protocol/message.h"

namespace quillmere::cli {

namespace {

// A line longer than this is not kept whole; it is refused anyway.
constexpr std::size_t ReadLimit = 4096;

constexpr int RestoredSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// For the signal handler, which must give the terminal its echo back.
int terminalDescriptor = -1;
termios savedTerminal{};

extern "C" void restoreTerminalAndDie(int signal)
{
    tcsetattr(terminalDescriptor, TCSAFLUSH, &savedTerminal);
    [[maybe_unused]] const auto written = write(terminalDescriptor, "\n", 1);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

PasswordEntry finish(std::string line, bool gotAnything)
{
    PasswordEntry entry;
    if (!gotAnything) {
        entry.problem = "no password was entered";
        return entry;
    }
    if (!passwordFits(line)) {
        entry.status = PasswordEntry::TooLong;
        entry.problem = "the password is longer than " + std::to_string(MaxPasswordLength) +
                        " characters, which devices cannot take";
        return entry;
    }
    entry.status = PasswordEntry::Entered;
    entry.password = std::move(line);
    return entry;
}

// What becomes of the rest of a line longer than ReadLimit.
enum class Overflow {
    Drain,  // read to its end, so that a terminal does not hand it to the shell
    Stop,   // left unread, so that an endless line (from /dev/zero) ends at once
};

// One line through `next` (false at the end of the input), of which at most
// ReadLimit characters are kept: however long the line, memory stays small.
// False when the input ended before anything came.
template <typename Next>
bool readLine(Next next, Overflow overflow, std::string& line)
{
    bool gotAnything = false;
    char c = 0;
    while (next(c)) {
        gotAnything = true;
        if (c == '\n')
            break;
        if (line.size() < ReadLimit)
            line += c;
        else if (overflow == Overflow::Stop)
            break;
    }
    return gotAnything;
}

PasswordEntry readFromStandardInput()
{
    std::string line;
    const bool gotAnything =
        readLine([](char& c) { return static_cast<bool>(std::cin.get(c)); }, Overflow::Stop, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return finish(std::move(line), gotAnything);
}

PasswordEntry readFromTerminal(std::string_view prompt)
{
    const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios quiet{};
    if (tty < 0 || tcgetattr(tty, &savedTerminal) != 0) {
        if (tty >= 0)
            close(tty);
        PasswordEntry entry;
        entry.problem = "there is no terminal to ask for the password on; give it with --password-stdin";
        return entry;
    }
    terminalDescriptor = tty;
    struct sigaction restore{}, previous[std::size(RestoredSignals)]{};
    restore.sa_handler = restoreTerminalAndDie;
    sigemptyset(&restore.sa_mask);
    for (std::size_t i = 0; i < std::size(RestoredSignals); ++i)
        sigaction(RestoredSignals[i], &restore, &previous[i]);
    quiet = savedTerminal;
    quiet.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHOE | ECHOK));
    quiet.c_lflag |= ECHONL;
    tcsetattr(tty, TCSAFLUSH, &quiet);

    [[maybe_unused]] auto written = write(tty, prompt.data(), prompt.size());
    std::string line;
    const bool gotAnything = readLine([tty](char& c) { return read(tty, &c, 1) == 1; }, Overflow::Drain, line);

    tcsetattr(tty, TCSAFLUSH, &savedTerminal);
    for (std::size_t i = 0; i < std::size(RestoredSignals); ++i)
        sigaction(RestoredSignals[i], &previous[i], nullptr);
    if (!gotAnything)
        written = write(tty, "\n", 1);
    close(tty);
    terminalDescriptor = -1;
    return finish(std::move(line), gotAnything);
}

} // namespace

bool passwordFits(std::string_view password)
{
    return password.size() <= MaxPasswordLength;
}

PasswordEntry readPassword(PasswordSource source, std::string_view prompt)
{
    return source == PasswordSource::Terminal ? readFromTerminal(prompt) : readFromStandardInput();
}

} // namespace quillmere::cli
