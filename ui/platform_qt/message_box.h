#pragma once

#include <QString>

class QWidget;

namespace quillmere {

// A modal box with one OK button and no icon; the text is shown as plain
// text, never as markup. `owner` may be null.
void showMessage(QWidget* owner, const QString& caption, const QString& text);

// The box of the program's own messages, captioned with the product name.
void showProgramMessage(QWidget* owner, const QString& text);

} // namespace quillmere
