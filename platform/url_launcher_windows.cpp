#include "platform/url_launcher.h"

#include <windows.h>

#include <objbase.h>
#include <shellapi.h>

#include "platform/wide_text.h"

namespace quillmere::platform {

UrlLaunch launchUrl(const std::string& url, std::chrono::milliseconds, std::string& problem)
{
    // The shell opens whatever it is handed, programs too: only web addresses go to it.
    if (!url.starts_with("http://") && !url.starts_with("https://")) {
        problem = "only web addresses are opened, not \"" + url + "\"";
        return UrlLaunch::Failed;
    }
    // The shell may hand the address on through COM.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    // The shell's answer comes once the browser has the address: no wait of our own.
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", wideText(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (SUCCEEDED(com))
        CoUninitialize();
    if (result > 32)
        return UrlLaunch::Opened;
    if (result == SE_ERR_NOASSOC) {
        problem = "no program is set to open web addresses";
        return UrlLaunch::NotStarted;
    }
    // The other small results share their numbers with the system's error codes.
    problem = "the shell could not open it: " + systemErrorText(static_cast<unsigned long>(result));
    return UrlLaunch::Failed;
}

} // namespace quillmere::platform
