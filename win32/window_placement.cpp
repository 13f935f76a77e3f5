// Where the user left the main window: "left,top,width,height" of its normal
// (neither maximised nor minimised) frame, in pixels.
#include "win32/main_window.h"

#include <cstdio>

#include "discovery/profile.h"

namespace quillmere::win32 {

void MainWindow::restorePlacement()
{
    const std::string stored = profile_.readString(SettingsSection, WindowPlacementEntry, {});
    int left = 0, top = 0, width = 0, height = 0;
    char rest = 0;
    RECT frame{};
    const bool parsed = std::sscanf(stored.c_str(), "%d,%d,%d,%d%c", &left, &top, &width, &height, &rest) == 4
                        && width > 0 && height > 0;
    if (parsed)
        frame = RECT{left, top, left + width, top + height};
    // A place on no screen any more (a monitor unplugged) opens centred, as
    // the template does.
    if (parsed && MonitorFromRect(&frame, MONITOR_DEFAULTTONULL) != nullptr) {
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        GetWindowPlacement(window_, &placement);
        placement.rcNormalPosition = frame;
        placement.showCmd = SW_SHOWNORMAL;
        SetWindowPlacement(window_, &placement);
    } else {
        ShowWindow(window_, SW_SHOWNORMAL);
    }
}

void MainWindow::storePlacement()
{
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (!IsWindowVisible(window_) || !GetWindowPlacement(window_, &placement))
        return;
    const RECT& frame = placement.rcNormalPosition;
    profile_.writeString(SettingsSection, WindowPlacementEntry,
                         std::to_string(frame.left) + "," + std::to_string(frame.top) + ","
                             + std::to_string(frame.right - frame.left) + ","
                             + std::to_string(frame.bottom - frame.top));
}

} // namespace quillmere::win32
