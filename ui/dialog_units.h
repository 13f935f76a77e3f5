#pragma once

#include <QRect>

class QWidget;

namespace quillmere {

// The windows are laid out in dialog units, so that they scale with their
// font: a horizontal unit is a quarter of the font's average character
// width, a vertical unit an eighth of its height.
class DialogUnits {
public:
    explicit DialogUnits(const QWidget& dialog);

    int x(int units) const;
    int y(int units) const;
    QRect rect(int left, int top, int width, int height) const;
    QSize size(int width, int height) const;

    // Gives the widget its place and size from the template; a one-line
    // label is widened to its text.
    void place(QWidget& widget, int left, int top, int width, int height) const;

private:
    int baseWidth_;
    int baseHeight_;
};

} // namespace quillmere
