#include "ui/platform_qt/message_box.h"

#include "presentation/window_texts.h"
#include "ui/platform_qt/wait_cursor.h"
#include "ui/title_bar.h"

namespace quillmere {

namespace {

int runBox(QMessageBox& box, QWidget* owner)
{
    WaitCursorPause pause;
    box.setTextFormat(Qt::PlainText);
    // An address or a device's message can be copied from the box.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // An owned box blocks its owner only; one without blocks the program.
    if (owner != nullptr)
        box.setWindowModality(Qt::WindowModal);
    keepTitleWhole(box);
    return box.exec();
}

} // namespace

void showMessage(QWidget* owner, const QString& caption, const QString& text, QMessageBox::Icon icon)
{
    QMessageBox box(icon, caption, text, QMessageBox::Ok, owner);
    runBox(box, owner);
}

void showProgramMessage(QWidget* owner, const QString& text)
{
    showMessage(owner, QString::fromLatin1(texts::ProductName), text);
}

bool askProgramQuestion(QWidget* owner, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(texts::ProductName), text,
                    QMessageBox::Yes | QMessageBox::No, owner);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return runBox(box, owner) == QMessageBox::Yes;
}

} // namespace quillmere
