#include "ui/platform_qt/url_opener.h"

#include <chrono>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDesktopServices>

extern char** environ;

namespace quillmere {

namespace {

// How long a launcher may take to report that it found no browser.
constexpr auto LauncherVerdict = std::chrono::seconds(3);

} // namespace

bool openInBrowser(const QUrl& url)
{
    const QByteArray text = url.toEncoded();
    char program[] = "xdg-open";
    char* arguments[] = {program, const_cast<char*>(text.constData()), nullptr};
    pid_t child = 0;
    // An argument vector, no shell: the URL cannot become a command.
    if (posix_spawnp(&child, program, nullptr, nullptr, arguments, environ) != 0)
        return QDesktopServices::openUrl(url);

    const auto deadline = std::chrono::steady_clock::now() + LauncherVerdict;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (done < 0)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Still running: a browser that stays in the foreground. Reap it later.
    std::thread([child] {
        int status = 0;
        waitpid(child, &status, 0);
    }).detach();
    return true;
}

} // namespace quillmere
