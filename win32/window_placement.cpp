// Where the user left the main window: its normal (neither maximised nor
// minimised) frame, as both windows store it.
#include "win32/main_window.h"

#include "presentation/stored_window_frame.h"

namespace quillmere::win32 {

void MainWindow::restorePlacement()
{
    const auto stored = readWindowFrame(profile_);
    RECT frame{};
    if (stored)
        frame = RECT{stored->left, stored->top, stored->left + stored->width, stored->top + stored->height};
    // A place on no screen any more (a monitor unplugged) opens centred, as
    // the template does.
    if (stored && MonitorFromRect(&frame, MONITOR_DEFAULTTONULL) != nullptr) {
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
    writeWindowFrame(profile_, {frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top});
}

} // namespace quillmere::win32
