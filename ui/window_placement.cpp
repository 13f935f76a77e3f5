#include "ui/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QString>
#include <QStringList>

#include "discovery/profile.h"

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
        if (visible.width() >= std::min(ReachableTopWidth, placement.width()) && visible.height() > 0)
            return true;
    }
    return false;
}

} // namespace

std::optional<QRect> storedWindowPlacement(Profile& profile)
{
    const QStringList parts =
        QString::fromStdString(profile.readString(SettingsSection, WindowPlacementEntry, {})).split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    int numbers[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    const QRect placement(numbers[0], numbers[1], numbers[2], numbers[3]);
    if (placement.width() <= 0 || placement.height() <= 0 || !reachable(placement))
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
    const QString text = QStringLiteral("%1,%2,%3,%4")
                             .arg(placement.left())
                             .arg(placement.top())
                             .arg(placement.width())
                             .arg(placement.height());
    profile.writeString(SettingsSection, WindowPlacementEntry, text.toStdString());
}

} // namespace quillmere
