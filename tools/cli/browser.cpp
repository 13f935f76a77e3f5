#include "tools/cli/browser.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quillmere::cli {

namespace {

constexpr const char* Opener = "xdg-open";
// Some openers run the browser in the foreground; after this long we take
// it that the browser is up and leave it running.
constexpr std::chrono::seconds OpenerWait{5};

} // namespace

bool openInBrowser(const std::string& url, std::string& problem)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Whatever the opener or the browser prints must not mix with our output.
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    std::string program(Opener);
    std::string argument(url);
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, Opener, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        problem = std::string(Opener) + " could not be started: " + std::strerror(spawned);
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + OpenerWait;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
                return true;
            problem = std::string(Opener) + (WIFEXITED(status)
                                                 ? " ended with status " + std::to_string(WEXITSTATUS(status))
                                                 : std::string(" was ended by a signal"));
            return false;
        }
        if (ended < 0 && errno != EINTR)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace quillmere::cli
