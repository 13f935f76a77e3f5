/*
 * Spawns the tool on three pipes, hands it the input in one write, then gathers both output
 * streams in a single poll loop until each reaches end of file. A run that passes the deadline is
 * killed; then, as when a signal ended the child, exitCode keeps its -1. The child is reaped last,
 * after the pipes are closed, so no zombie stays behind.
 */
#include "tests/cli/cli_runner.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/cli/child_environment.h"

namespace quillmere::test {

CliRun runCli(const std::vector<std::string>& arguments, const std::string& input,
              const std::map<std::string, std::string>& environment, int timeoutSeconds, const std::string& interruptOn)
{
    int in[2], out[2], err[2];
    // Close-on-exec keeps the parent's ends out of the child. If the child inherited in[1], it
    // would hold its own input open and never see end of file. The dup2 copies do not carry the
    // flag.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // No controlling terminal: a password prompt must never reach the tester's.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

    std::vector<std::string> argv = {QUILLMERE_CLI_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envp = mergedEnvironment(environment);
    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, QUILLMERE_CLI_PATH, &actions, &attributes, pointers(argv).data(), pointers(envp).data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // While a write end stays open here, reading the other end never reports end of file and the
    // loop below could not finish.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    CliRun run;
    if (spawned != 0) {
        run.err = std::string("spawn failed: ") + std::strerror(spawned);
        close(in[1]);
        close(out[0]);
        close(err[0]);
        return run;
    }

    // The tool may stop reading early; a short write must not kill us.
    std::signal(SIGPIPE, SIG_IGN);
    // The write blocks while the pipe is full. If the child closes its input part way, the write
    // returns the short count, which inputTaken reports.
    const auto written = write(in[1], input.data(), input.size());
    run.inputTaken = written > 0 ? static_cast<std::size_t>(written) : 0;
    close(in[1]);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open = 2;
    bool killed = false;
    bool interrupted = false;
    while (open > 0) {
        // Checked before each wait, because the last read may just have brought the text; the flag
        // makes it one signal per run.
        if (!interruptOn.empty() && !interrupted && run.out.find(interruptOn) != std::string::npos) {
            kill(child, SIGINT);
            interrupted = true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            kill(child, SIGKILL);
            killed = true;
            break;
        }
        if (poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; ++i) {
            // A hang-up counts as readable: the read then returns the remaining data or 0, and 0
            // is what closes the stream.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[4096];
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            } else {
                close(fds[i].fd);
                // poll skips entries with a negative descriptor, so the other stream can go on
                // alone.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (const pollfd& fd : fds)
        if (fd.fd >= 0)
            close(fd.fd);
    int status = 0;
    waitpid(child, &status, 0);
    if (!killed && WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    return run;
}

} // namespace quillmere::test
