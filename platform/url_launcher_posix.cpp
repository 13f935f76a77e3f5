/*
 * Starts the launcher as a child process, polls for its exit until a deadline and turns what it
 * sees into a UrlLaunch value. A child that outlives the deadline counts as a success and passes
 * to a detached thread that collects its exit status.
 */
#include "platform/url_launcher.h"

#include <cerrno>
#include <cstring>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quillmere::platform {

namespace {

constexpr char Launcher[] = "xdg-open";

} // namespace

UrlLaunch launchUrl(const std::string& url, std::chrono::milliseconds verdictWait, std::string& problem)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Whatever the launcher or the browser prints must not mix with our output.
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    std::string program(Launcher);
    // The argv array needs writable char pointers, hence the copies of both texts.
    std::string argument(url);
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    // The error number is the return value here, not errno, so strerror gets `spawned`.
    const int spawned = posix_spawnp(&child, Launcher, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        problem = std::string(Launcher) + " could not be started: " + std::strerror(spawned);
        return UrlLaunch::NotStarted;
    }

    // With a wait of zero the loop never runs and the answer is Opened at once.
    const auto deadline = std::chrono::steady_clock::now() + verdictWait;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // WNOHANG returns 0 while the child still runs, which leads to the sleep and another
        // round.
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
                return UrlLaunch::Opened;
            problem = std::string(Launcher)
                      + (WIFEXITED(status) ? " ended with status " + std::to_string(WEXITSTATUS(status))
                                           : std::string(" was ended by a signal"));
            return UrlLaunch::Failed;
        }
        if (ended < 0 && errno != EINTR) {
            problem = std::string(Launcher) + " could not be waited for: " + std::strerror(errno);
            return UrlLaunch::Failed;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Still running: a browser that stays in the foreground. Reap it later.
    std::thread([child] {
        int status = 0;
        // Without this wait the ended child would stay a zombie for as long as this process lives.
        waitpid(child, &status, 0);
    }).detach();
    return UrlLaunch::Opened;
}

} // namespace quillmere::platform
