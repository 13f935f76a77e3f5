/*
 * Centres a dialog on its owner, or on the monitor's work area when there is no owner in view, and
 * keeps it inside that work area.
 */
#include "win32/dialog_placement.h"

#include <algorithm>

namespace quillmere::win32 {

void centreOnOwner(HWND dialog)
{
    HWND owner = GetWindow(dialog, GW_OWNER);
    RECT area{}, own{};
    GetWindowRect(dialog, &own);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(owner != nullptr ? owner : dialog, MONITOR_DEFAULTTONEAREST), &monitor);
    if (owner == nullptr || !IsWindowVisible(owner) || IsIconic(owner) || !GetWindowRect(owner, &area))
        area = monitor.rcWork;
    const LONG width = own.right - own.left, height = own.bottom - own.top;
    // With a work area from 0 to 1920, an owner from 1500 to 1900 and a width of 600, the centred
    // 1400 becomes 1320. The inner max keeps the bounds in order for std::clamp when the dialog is
    // wider than the work area.
    const LONG left = std::clamp((area.left + area.right - width) / 2, monitor.rcWork.left,
                                 std::max(monitor.rcWork.left, monitor.rcWork.right - width));
    const LONG top = std::clamp((area.top + area.bottom - height) / 2, monitor.rcWork.top,
                                std::max(monitor.rcWork.top, monitor.rcWork.bottom - height));
    SetWindowPos(dialog, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace quillmere::win32
