/*
 * Carries out what device actions ask of a window: boxes and the password dialog open over the
 * owner, and waits run behind a busy cursor. Opening a URL and setting an address first go to the
 * callables given at construction; without one the answer is false or none.
 */
#include "ui/window_action_host.h"

#include <QCoreApplication>

#include "presentation/device_text.h"
#include "protocol/mac_address.h"
#include "ui/device_qstring.h"
#include "ui/password_dialog.h"
#include "ui/platform_qt/message_box.h"
#include "ui/platform_qt/responsive_wait.h"
#include "ui/platform_qt/wait_cursor.h"
#include "ui/platform_qt/window_messages.h"

namespace quillmere {

WindowActionHost::WindowActionHost(QWidget* owner, QWidget* mainWindow, UrlOpener opener, SetAddressFirst setAddress)
    : owner_(owner), mainWindow_(mainWindow), opener_(std::move(opener)), setAddressFirst_(std::move(setAddress))
{
}

void WindowActionHost::wait(const std::function<void()>& work)
{
    WaitCursor busy;
    waitResponsively(work);
}

void WindowActionHost::showMessage(const ActionMessage& message)
{
    showProgramMessage(owner_, QString::fromStdString(message.text));
}

bool WindowActionHost::askQuestion(const ActionMessage& message)
{
    return askProgramQuestion(owner_, QString::fromStdString(message.text));
}

std::optional<std::string> WindowActionHost::devicePassword(const DeviceRecord& device)
{
    PasswordDialog dialog(owner_, deviceText(device.name), QString::fromStdString(macText(device.mac)));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.password();
}

void WindowActionHost::tableChanged()
{
    // The pending flag merges notices: exchange returns the old value, so while an update is
    // pending no second event is posted. The null check comes first, or the flag would be set with
    // no event to follow. Qt's queue owns and deletes the posted event.
    if (mainWindow_ != nullptr && !updateDiscoveryPending().exchange(true))
        QCoreApplication::postEvent(mainWindow_, new QEvent(updateDiscoveryMessage()));
}

bool WindowActionHost::openUrl(const std::string& url)
{
    return opener_ && opener_(QUrl(QString::fromStdString(url)));
}

std::optional<std::uint32_t> WindowActionHost::setAddressFirst(const DeviceRecord& device)
{
    return setAddressFirst_ ? setAddressFirst_(device) : std::nullopt;
}

} // namespace quillmere
