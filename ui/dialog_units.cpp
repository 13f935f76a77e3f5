#include "ui/dialog_units.h"

#include <algorithm>

#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

namespace quillmere {

namespace {

// The average width of the 52 Latin letters, as dialog base units define it.
int averageCharWidth(const QFontMetrics& metrics)
{
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
}

} // namespace

DialogUnits::DialogUnits(const QWidget& dialog)
{
    const QFontMetrics metrics(dialog.font());
    baseWidth_ = averageCharWidth(metrics);
    baseHeight_ = metrics.height();
}

int DialogUnits::x(int units) const
{
    return units * baseWidth_ / 4;
}

int DialogUnits::y(int units) const
{
    return units * baseHeight_ / 8;
}

QRect DialogUnits::rect(int left, int top, int width, int height) const
{
    return {x(left), y(top), x(width), y(height)};
}

QSize DialogUnits::size(int width, int height) const
{
    return {x(width), y(height)};
}

void DialogUnits::place(QWidget& widget, int left, int top, int width, int height) const
{
    QRect area = rect(left, top, width, height);
    // A one-line label never clips its text when the font is wider than the
    // one the layout was made for.
    if (const auto* label = qobject_cast<const QLabel*>(&widget); label && !label->wordWrap())
        area.setWidth(std::max(area.width(), label->sizeHint().width()));
    widget.setGeometry(area);
}

} // namespace quillmere
