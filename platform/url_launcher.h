#pragma once

#include <chrono>
#include <string>

namespace quillmere::platform {

enum class UrlLaunch {
    Opened,     // the launcher succeeded, or is still running with a browser in front
    Failed,     // the launcher ran and reported a failure (no browser, say)
    NotStarted, // there is no launcher to run
};

// Hands `url` to xdg-open as one argument of its own (no shell sees it) and
// waits at most `verdictWait` for its exit status: some launchers run the
// browser in the foreground, and one still running then has found a browser.
// Whatever the launcher prints goes to standard error. On Windows the shell's
// "open" verb takes it instead, and only http and https addresses; it answers
// at once. `problem` says why on Failed and NotStarted.
UrlLaunch launchUrl(const std::string& url, std::chrono::milliseconds verdictWait, std::string& problem);

} // namespace quillmere::platform
