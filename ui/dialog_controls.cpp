#include "ui/dialog_controls.h"

#include <QLabel>
#include <QPushButton>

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

} // namespace quillmere
