#pragma once

#include <QMessageBox>
#include <QString>

namespace quillmere {

// A modal box with one OK button; the text is shown as plain text, never as
// markup. `owner` may be null.
void showMessage(QWidget* owner, const QString& caption, const QString& text,
                 QMessageBox::Icon icon = QMessageBox::NoIcon);

// The box of the program's own messages: captioned with the product name,
// no icon.
void showProgramMessage(QWidget* owner, const QString& text);

// A program box that asks: Yes and No, with No (also Escape) the safe
// default. True for Yes.
bool askProgramQuestion(QWidget* owner, const QString& text);

} // namespace quillmere
