#include "tools/cli/browser.h"

#include <chrono>

#include "platform/url_launcher.h"

namespace quillmere::cli {

namespace {

// Some launchers run the browser in the foreground; after this long we take
// it that the browser is up and leave it running.
constexpr std::chrono::seconds LauncherVerdict{5};

} // namespace

bool openInBrowser(const std::string& url, std::string& problem)
{
    return platform::launchUrl(url, LauncherVerdict, problem) == platform::UrlLaunch::Opened;
}

} // namespace quillmere::cli
