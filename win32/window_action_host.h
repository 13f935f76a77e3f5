#pragma once

#include <functional>

#include <windows.h>

#include "presentation/device_actions.h"
#include "win32/main_window.h"

namespace quillmere::win32 {

// The device actions' host in this window: its message boxes and password
// dialog owned by `owner`, every wait off the window's thread with the wait
// cursor, the list rebuilt in `mainWindow`. Configure's own needs come from
// the main window; a host without them opens nothing.
class WindowActionHost : public ConfigureHost {
public:
    using SetAddressFirst = std::function<std::optional<std::uint32_t>(const DeviceRecord&)>;

    WindowActionHost(HWND owner, HWND mainWindow, UrlOpener opener = {}, SetAddressFirst setAddress = {});

    void wait(const std::function<void()>& work) override;
    void showMessage(const ActionMessage& message) override;
    bool askQuestion(const ActionMessage& message) override;
    std::optional<std::string> devicePassword(const DeviceRecord& device) override;
    void tableChanged() override;
    bool openUrl(const std::string& url) override;
    std::optional<std::uint32_t> setAddressFirst(const DeviceRecord& device) override;

private:
    HWND owner_;
    HWND mainWindow_;
    UrlOpener opener_;
    SetAddressFirst setAddressFirst_;
};

} // namespace quillmere::win32
