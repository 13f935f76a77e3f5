#include "ui/about_dialog.h"

#include <QLabel>
#include <QPushButton>

#include "ui/app_texts.h"
#include "ui/dialog_units.h"
#include "ui/pictures.h"

namespace quillmere {

namespace {

QLabel* staticText(QWidget* parent, const QString& name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

AboutDialog::AboutDialog(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("aboutDialog"));
    const QString product = QString::fromLatin1(texts::ProductName);
    setWindowTitle(QString::fromLatin1(texts::AboutCaption).arg(product));
    const DialogUnits units(*this);

    auto* icon = new QLabel(this);
    const QSize iconSize = units.size(20, 20);
    icon->setPixmap(picture(Picture::Program).pixmap(std::min(iconSize.width(), iconSize.height())));
    units.place(*icon, 11, 8, 20, 20);

    units.place(*staticText(this, QStringLiteral("product"), product), 40, 10, 233, 8);
    units.place(*staticText(this, QStringLiteral("version"), QString::fromLatin1(texts::VersionLine)
                                                                 .arg(QString::fromLatin1(texts::Version))),
                40, 20, 233, 8);
    units.place(*staticText(this, QStringLiteral("copyright"), QString::fromLatin1(texts::Copyright)), 40, 40,
                234, 16);
    QLabel* summary = staticText(this, QStringLiteral("summary"), QString::fromLatin1(texts::AboutSummary).arg(product));
    summary->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    summary->setMargin(2);
    units.place(*summary, 40, 60, 234, 55);

    auto* ok = new QPushButton(QString::fromLatin1(texts::Ok), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    units.place(*ok, 286, 7, 50, 14);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    setFixedSize(units.size(343, 124));
    ok->setFocus();
}

} // namespace quillmere
