/*
 * Controls the terminal through termios and handles the signals that end the program. A handler is
 * given nothing but the signal number, so what it needs sits in file-level variables, which are
 * filled before the handler is installed. Both handlers tidy up, put the default action back and
 * raise the signal again, so that the program still dies of it. This shared state serves one open
 * QuietTerminal at a time.
 */
#include "tools/cli/terminal.h"

#include <csignal>
#include <iterator>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace quillmere::cli {

namespace {

constexpr int RestoredSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// For the signal handler, which must give the terminal its echo back.
int terminalDescriptor = -1;
termios savedTerminal{};

// For the handler that erases the status line.
std::string_view lineErase;
const std::atomic<bool>* lineShown = nullptr;

extern "C" void eraseLineAndDie(int signal)
{
    if (lineShown->load()) {
        [[maybe_unused]] const auto written = ::write(STDERR_FILENO, lineErase.data(), lineErase.size());
    }
    std::signal(signal, SIG_DFL);
    // The signal is blocked while its handler runs, so this one takes effect when the handler
    // returns.
    std::raise(signal);
}

extern "C" void restoreTerminalAndDie(int signal)
{
    tcsetattr(terminalDescriptor, TCSAFLUSH, &savedTerminal);
    [[maybe_unused]] const auto written = ::write(terminalDescriptor, "\n", 1);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

bool isTerminal(Stream stream)
{
    return ::isatty(stream == Stream::Output ? STDOUT_FILENO : STDERR_FILENO) == 1;
}

void prepareTerminal()
{
}

void eraseOnEndingSignal(std::string_view erase, const std::atomic<bool>& shown)
{
    lineErase = erase;
    lineShown = &shown;
    struct sigaction handler {};
    handler.sa_handler = eraseLineAndDie;
    sigemptyset(&handler.sa_mask);
    for (const int signal : RestoredSignals) {
        struct sigaction current {};
        // A signal that is ignored from the start, such as SIGHUP under nohup, stays ignored.
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            sigaction(signal, &handler, nullptr);
    }
}

struct QuietTerminal::Handle {
    int tty = -1;
    struct sigaction previous[std::size(RestoredSignals)]{};
};

QuietTerminal::QuietTerminal() : handle_(std::make_unique<Handle>())
{
    const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0 || tcgetattr(tty, &savedTerminal) != 0) {
        if (tty >= 0)
            close(tty);
        return;
    }
    handle_->tty = terminalDescriptor = tty;
    struct sigaction restore {};
    restore.sa_handler = restoreTerminalAndDie;
    sigemptyset(&restore.sa_mask);
    // Installed before echo goes off, so that none of these signals finds the terminal quiet
    // without a handler to restore it.
    for (std::size_t i = 0; i < std::size(RestoredSignals); ++i)
        sigaction(RestoredSignals[i], &restore, &handle_->previous[i]);
    termios quiet = savedTerminal;
    quiet.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHOE | ECHOK));
    // ECHONL shows Enter even though ECHO is off.
    quiet.c_lflag |= ECHONL;
    tcsetattr(tty, TCSAFLUSH, &quiet);
}

QuietTerminal::~QuietTerminal()
{
    if (!isOpen())
        return;
    // Echo comes back first and the old handlers after it, the reverse of the constructor.
    // TCSAFLUSH also drops typed input that was not read yet.
    tcsetattr(handle_->tty, TCSAFLUSH, &savedTerminal);
    for (std::size_t i = 0; i < std::size(RestoredSignals); ++i)
        sigaction(RestoredSignals[i], &handle_->previous[i], nullptr);
    close(handle_->tty);
    terminalDescriptor = -1;
}

bool QuietTerminal::isOpen() const
{
    return handle_->tty >= 0;
}

void QuietTerminal::write(std::string_view text)
{
    [[maybe_unused]] const auto written = ::write(handle_->tty, text.data(), text.size());
}

bool QuietTerminal::read(char& c)
{
    return ::read(handle_->tty, &c, 1) == 1;
}

} // namespace quillmere::cli
