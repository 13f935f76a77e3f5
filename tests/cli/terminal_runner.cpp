/*
 * Plays the person at a keyboard for a child process on its own pseudo-terminal. The parent keeps
 * the master end, reading the screen from it and writing the typed text to it, while the child
 * gets the slave end as its standard streams. A loop alternates short waits for output with checks
 * for the child's end. After that, the remaining output is drained and the echo setting read,
 * before both ends are closed.
 */
#include "tests/cli/terminal_runner.h"

#include <cerrno>
#include <chrono>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "tests/cli/child_environment.h"

namespace quillmere::test {

TerminalRun runCliOnTerminal(const std::vector<std::string>& arguments,
                             const std::map<std::string, std::string>& environment, const std::string& prompt,
                             const std::string& typed, int timeoutSeconds)
{
    TerminalRun run;
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        return run;

    // Everything the child needs is made before fork: after it, only exec-safe calls.
    std::vector<std::string> argvTexts = {QUILLMERE_CLI_PATH};
    argvTexts.insert(argvTexts.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envTexts = mergedEnvironment(environment);
    const std::vector<char*> argv = pointers(argvTexts);
    const std::vector<char*> envp = pointers(envTexts);

    const pid_t child = fork();
    if (child == 0) {
        // Must come before TIOCSCTTY: only a session leader without a controlling terminal can
        // acquire one.
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        dup2(slave, STDIN_FILENO);
        dup2(slave, STDOUT_FILENO);
        dup2(slave, STDERR_FILENO);
        close(master);
        // A slave numbered 0 to 2 is itself one of the standard streams, and closing it would take
        // that stream away.
        if (slave > STDERR_FILENO)
            close(slave);
        execve(argv[0], argv.data(), envp.data());
        // Reached only when execve fails; _exit skips the exit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    // The slave stays open here, so that its settings can be read after the child has gone.

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    bool typedYet = false;
    int status = 0;
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        pollfd fd{master, POLLIN, 0};
        // Waiting at most 50 ms lets a silent child's end and the deadline still be noticed.
        if (poll(&fd, 1, 50) > 0 && (fd.revents & POLLIN)) {
            char buffer[4096];
            const ssize_t got = read(master, buffer, sizeof buffer);
            if (got > 0)
                run.screen.append(buffer, static_cast<std::size_t>(got));
        }
        // The whole screen is searched, so a prompt split over two reads is found too.
        if (!typedYet && run.screen.find(prompt) != std::string::npos) {
            [[maybe_unused]] const auto written = write(master, typed.data(), typed.size());
            typedYet = true;
        }
        ended = waitpid(child, &status, WNOHANG) == child;
    }
    // After a timeout exitCode stays -1 and signal 0, which tells it apart from a child that died
    // by a signal.
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    } else if (WIFEXITED(status)) {
        run.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        run.signal = WTERMSIG(status);
    }
    // What was left on the screen when it ended; the terminal hands on its
    // last output a moment after the program has gone.
    for (pollfd fd{master, POLLIN, 0}; poll(&fd, 1, 100) > 0 && (fd.revents & POLLIN);) {
        char buffer[4096];
        const ssize_t got = read(master, buffer, sizeof buffer);
        if (got <= 0)
            break;
        run.screen.append(buffer, static_cast<std::size_t>(got));
    }
    termios settings{};
    run.echoAfterwards = tcgetattr(slave, &settings) == 0 && (settings.c_lflag & ECHO);
    close(master);
    close(slave);
    return run;
}

} // namespace quillmere::test
