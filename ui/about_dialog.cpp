/*
 * Builds the About box completely in its constructor: caption, icon, text lines, framed summary
 * and an OK button. Positions and sizes are given in dialog units, which a DialogUnits made from
 * this dialog turns into pixels. The product name is read once and used for the caption, the
 * product line and the summary. Nothing is handed back to the caller; OK only closes the box.
 */
#include "ui/about_dialog.h"

#include <algorithm>

#include <QLabel>
#include <QPushButton>

#include "quillmere_version.h"
#include "presentation/window_texts.h"
#include "ui/dialog_controls.h"
#include "ui/dialog_units.h"
#include "ui/pictures.h"
#include "ui/title_bar.h"

namespace quillmere {

AboutDialog::AboutDialog(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("aboutDialog"));
    // Blocks its owner only, as an owned dialog does: a box of the worker's
    // stays answerable meanwhile.
    setWindowModality(Qt::WindowModal);
    const QString product = QString::fromLatin1(texts::ProductName);
    setWindowTitle(QString::fromLatin1(texts::AboutCaption).arg(product));
    const DialogUnits units(*this);

    auto* icon = new QLabel(this);
    const QSize iconSize = units.size(20, 20);
    // Dialog units can scale differently across and down, so 20 by 20 need not come out square;
    // the smaller side keeps the whole picture inside the label.
    icon->setPixmap(picture(Picture::Program).pixmap(std::min(iconSize.width(), iconSize.height())));
    icon->setAccessibleName(QString::fromLatin1(texts::ProgramIconName));
    units.place(*icon, 11, 8, 20, 20);

    units.place(*staticText(this, product, QStringLiteral("product"), Wrap::Yes), 40, 10, 233, 8);
    const QString version = QString::fromLatin1(texts::VersionLine).arg(QString::fromLatin1(ProgramVersion));
    units.place(*staticText(this, version, QStringLiteral("version"), Wrap::Yes), 40, 20, 233, 8);
    units.place(*staticText(this, QString::fromLatin1(texts::Copyright), QStringLiteral("copyright"), Wrap::Yes), 40,
                40, 234, 16);
    QLabel* summary =
        staticText(this, QString::fromLatin1(texts::AboutSummary).arg(product), QStringLiteral("summary"), Wrap::Yes);
    summary->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    summary->setMargin(2);
    units.place(*summary, 40, 60, 234, 55);

    QPushButton* ok = pushButton(this, texts::Ok, "ok");
    // The default button, so Enter closes the box as a click does.
    ok->setDefault(true);
    units.place(*ok, 286, 7, 50, 14);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    setFixedSize(units.size(343, 124));
    keepTitleWhole(*this);
    keepTitleWhole(*this);
    ok->setFocus();
}

} // namespace quillmere
