/*
 * Builds the labels and buttons that dialogs share, each with an object name. The widgets are
 * created with the given parent, which then owns and deletes them, so callers only place them.
 */
#include "ui/dialog_controls.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>

#include "presentation/window_texts.h"

namespace quillmere {

QLabel* staticText(QWidget* parent, const QString& text, const QString& name, Wrap wrap)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(wrap == Wrap::Yes);
    return label;
}

QPushButton* pushButton(QWidget* parent, const char* text, const char* name)
{
    auto* button = new QPushButton(QString::fromLatin1(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

QDialogButtonBox* okCancelButtons(QDialog& dialog)
{
    auto* buttons = new QDialogButtonBox(&dialog);
    // The role decides which signal the box emits on a click: AcceptRole leads to accepted() and
    // so to accept(), RejectRole to rejected() and reject(). It also lets the box order the
    // buttons as the platform does.
    QPushButton* ok = buttons->addButton(QString::fromLatin1(texts::Ok), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ok"));
    // Lets the Enter key press OK.
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QString::fromLatin1(texts::Cancel), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return buttons;
}

} // namespace quillmere
