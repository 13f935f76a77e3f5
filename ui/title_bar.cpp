#include "ui/title_bar.h"

#include <algorithm>

#include <QDialog>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QSpacerItem>

namespace quillmere {

namespace {

// Qt's own title bar on Wayland, in logical pixels.
constexpr int TitlePixelSize = 14;
constexpr int Border = 3;
constexpr int ButtonWidth = 18;
constexpr int ButtonSpacing = 5;
constexpr int ButtonsRightMargin = 8;
constexpr int IconWidth = 22;
// From the window's edge to where the title may start on the left (border,
// icon) and where it must end on the right (three buttons and their gaps).
constexpr int LeftRoom = Border + ButtonSpacing + IconWidth + ButtonSpacing;
constexpr int RightRoom = 3 * ButtonWidth + 3 * ButtonSpacing + ButtonsRightMargin;

int screenWidth(const QDialog& dialog)
{
    const QScreen* screen = dialog.screen() != nullptr ? dialog.screen() : QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry().width() : QWIDGETSIZE_MAX;
}

} // namespace

int titleBarWidth(const QString& title)
{
    // The bar centres the title by its width at the application's font but
    // draws it at its own pixel size, and after a repaint centres it by that
    // drawn width: the title must clear the icon and the buttons either way.
    // A pixel over each advance, for the first and last glyphs' overhang.
    QFont drawn = QGuiApplication::font();
    drawn.setPixelSize(TitlePixelSize);
    const int text = QFontMetrics(drawn).horizontalAdvance(title) + 1;
    const int centredBy = QFontMetrics(QGuiApplication::font()).horizontalAdvance(title) + 1;
    int width = 0;
    for (const int centred : {centredBy, text})
        width = std::max({width, centred + 2 * LeftRoom, 2 * text - centred + 2 * RightRoom});
    return width;
}

void keepTitleWhole(QDialog& dialog)
{
    // The frame's border is outside the dialog's own width.
    const int needed = std::min(titleBarWidth(dialog.windowTitle()), screenWidth(dialog)) - 2 * Border;
    if (QLayout* layout = dialog.layout()) {
        const QMargins margins = layout->contentsMargins();
        // An empty item: it widens the layout but adds no spacing to it.
        auto* room =
            new QSpacerItem(needed - margins.left() - margins.right(), 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
        if (auto* grid = qobject_cast<QGridLayout*>(layout))
            grid->addItem(room, grid->rowCount(), 0, 1, grid->columnCount()); // across every column
        else
            layout->addItem(room);
        return;
    }
    if (dialog.minimumWidth() != dialog.maximumWidth()) {
        dialog.setMinimumWidth(needed); // it sizes itself, within that
        return;
    }
    const int extra = needed - dialog.width();
    if (extra <= 0)
        return;
    for (QWidget* control : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!control->isWindow())
            control->move(control->x() + extra / 2, control->y());
    dialog.setFixedWidth(needed);
}

} // namespace quillmere
