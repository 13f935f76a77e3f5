#include "ui/platform_qt/url_opener.h"

#include <chrono>
#include <string>

#include <QDesktopServices>

#include "platform/url_launcher.h"

namespace quillmere {

namespace {

// How long a launcher may take to report that it found no browser.
constexpr std::chrono::seconds LauncherVerdict{3};

} // namespace

bool openInBrowser(const QUrl& url)
{
    std::string problem;
    switch (platform::launchUrl(url.toEncoded().toStdString(), LauncherVerdict, problem)) {
    case platform::UrlLaunch::Opened: return true;
    case platform::UrlLaunch::Failed: return false;
    case platform::UrlLaunch::NotStarted: break;
    }
    return QDesktopServices::openUrl(url);
}

} // namespace quillmere
