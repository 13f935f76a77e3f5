/*
 * Answers the device actions' requests by handing them on: messages, questions and the password
 * prompt to the owner window, list updates to the main window, pages and first addresses to the
 * two callbacks. A callback left out answers with false or none.
 */
#include "win32/window_action_host.h"

#include "win32/background_wait.h"
#include "win32/password_dialog.h"
#include "win32/win32_worker_host.h"
#include "win32/window_text.h"

namespace quillmere::win32 {

WindowActionHost::WindowActionHost(HWND owner, HWND mainWindow, UrlOpener opener, SetAddressFirst setAddress)
    : owner_(owner), mainWindow_(mainWindow), opener_(std::move(opener)), setAddressFirst_(std::move(setAddress))
{
}

void WindowActionHost::wait(const std::function<void()>& work)
{
    // Lives to the end of the scope, so the wait cursor covers the whole wait.
    WaitCursor busy;
    waitWhileAnswering(work);
}

void WindowActionHost::showMessage(const ActionMessage& message)
{
    showProgramMessage(owner_, message.text);
}

bool WindowActionHost::askQuestion(const ActionMessage& message)
{
    return askProgramQuestion(owner_, message.text);
}

std::optional<std::string> WindowActionHost::devicePassword(const DeviceRecord&)
{
    return askDevicePassword(owner_);
}

// Posted, so the caller goes on before the list is rebuilt, and sent past Win32WorkerHost's
// pending flag, so an update already waiting does not hold it back.
void WindowActionHost::tableChanged()
{
    // The list shows the kept device even if no reply follows.
    if (mainWindow_ != nullptr)
        PostMessageW(mainWindow_, updateDiscoveryMessage(), 0, 0);
}

bool WindowActionHost::openUrl(const std::string& url)
{
    return opener_ && opener_(url);
}

std::optional<std::uint32_t> WindowActionHost::setAddressFirst(const DeviceRecord& device)
{
    return setAddressFirst_ ? setAddressFirst_(device) : std::nullopt;
}

} // namespace quillmere::win32
