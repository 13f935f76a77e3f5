#pragma once

#include <QLabel>

namespace quillmere {

// A one-line plain-text label for a device text: where the text is wider
// than the label it ends with an ellipsis instead of running past the
// label's edge, and the whole text shows as a tooltip. text() stays whole.
class ElidedLabel : public QLabel {
public:
    ElidedLabel(const QString& text, QWidget* parent);

    // What the label draws.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};

} // namespace quillmere
