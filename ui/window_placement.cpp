/*
 * Turns the stored window frame into a placement and back. Reading drops a frame whose top strip
 * can't be reached on the current screens; storing without a known position goes through that same
 * read, so an unreachable old place is not carried forward.
 */
#include "ui/window_placement.h"

#include <QGuiApplication>
#include <QScreen>

#include "presentation/stored_window_frame.h"

namespace quillmere {

namespace {

// How much of the window's top edge must be on a screen for the user to
// reach its title bar: else the window opens centred instead.
constexpr int ReachableTopWidth = 60;
constexpr int ReachableTopHeight = 20;

bool reachable(const QRect& placement)
{
    const QRect top(placement.topLeft(), QSize(placement.width(), ReachableTopHeight));
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect visible = top.intersected(screen->availableGeometry());
        // The strip must show on one single screen; parts on two screens are not added up. A
        // window 400 wide at x -350, on a screen starting at 0, shows 50 pixels and fails. One
        // narrower than 60 must show its full width.
        if (visible.width() >= std::min(ReachableTopWidth, placement.width()) && visible.height() > 0)
            return true;
    }
    return false;
}

} // namespace

std::optional<QRect> storedWindowPlacement(Profile& profile)
{
    const auto frame = readWindowFrame(profile);
    if (!frame)
        return std::nullopt;
    const QRect placement(frame->left, frame->top, frame->width, frame->height);
    if (!reachable(placement))
        return std::nullopt;
    return placement;
}

bool windowPositionsKnown()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void storeWindowPlacement(Profile& profile, const QRect& shown, bool positionKnown)
{
    QRect placement = shown;
    if (!positionKnown) {
        if (const auto before = storedWindowPlacement(profile))
            placement.moveTopLeft(before->topLeft());
        else if (const QScreen* screen = QGuiApplication::primaryScreen())
            placement.moveCenter(screen->availableGeometry().center());
    }
    writeWindowFrame(profile, {placement.left(), placement.top(), placement.width(), placement.height()});
}

} // namespace quillmere
