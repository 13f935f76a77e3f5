#include "ui/platform_qt/message_box.h"

#include "ui/app_texts.h"
#include "ui/platform_qt/wait_cursor.h"

namespace quillmere {

void showMessage(QWidget* owner, const QString& caption, const QString& text, QMessageBox::Icon icon)
{
    WaitCursorPause pause;
    QMessageBox box(icon, caption, text, QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    // An owned box blocks its owner only; one without blocks the program.
    if (owner != nullptr)
        box.setWindowModality(Qt::WindowModal);
    box.exec();
}

void showProgramMessage(QWidget* owner, const QString& text)
{
    showMessage(owner, QString::fromLatin1(texts::ProductName), text);
}

} // namespace quillmere
