/*
 * Shows the adapters as a list and hands the row picked to acceptAdapterChoice. The constructor
 * gets the rows and the starting selection from startAdapterChoice; accept() passes the same
 * choice back with the row number. Cancel goes through reject() and leaves acceptAdapterChoice
 * uncalled.
 */
#include "ui/adapter_dialog.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "presentation/window_texts.h"
#include "ui/dialog_controls.h"
#include "ui/dialog_units.h"
#include "ui/title_bar.h"

namespace quillmere {

AdapterDialog::AdapterDialog(Profile& profile, QWidget* owner)
    : QDialog(owner), profile_(profile), choice_(startAdapterChoice(profile))
{
    setObjectName(QStringLiteral("adapterDialog"));
    setWindowModality(Qt::WindowModal); // blocks its owner only
    setWindowTitle(QString::fromLatin1(texts::AdapterCaption));
    const DialogUnits units(*this);

    // Qt's tab order follows the order of creation, which puts the buttons before the list; the
    // list therefore gets the focus explicitly at the end.
    QPushButton* ok = pushButton(this, texts::Ok, "ok");
    ok->setDefault(true);
    units.place(*ok, 35, 117, 50, 14);
    QPushButton* cancel = pushButton(this, texts::Cancel, "cancel");
    units.place(*cancel, 88, 117, 50, 14);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("adapters"));
    list_->setAccessibleName(QString::fromLatin1(texts::AdapterListName));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    units.place(*list_, 7, 56, 159, 53);
    // Added in the order of choice_.rows, so a list row number is also an index into it.
    for (const AdapterRow& row : choice_.rows)
        list_->addItem(QString::fromStdString(row.text));
    // A negative row means that no adapter is preselected.
    if (choice_.selectedRow >= 0)
        list_->setCurrentRow(choice_.selectedRow);

    units.place(*staticText(this, QString::fromLatin1(texts::AdapterIntroduction), {}, Wrap::Yes), 7, 7, 159, 44);

    connect(ok, &QPushButton::clicked, this, &AdapterDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &AdapterDialog::reject);
    connect(list_, &QListWidget::itemDoubleClicked, this, &AdapterDialog::accept);

    setFixedSize(units.size(173, 138));
    keepTitleWhole(*this);
    list_->setFocus();
}

// Reached from OK and from a double click on a row. The choice is handed over before the base
// class closes the dialog; with nothing selected the row is -1.
void AdapterDialog::accept()
{
    const auto selected = list_->selectedItems();
    acceptAdapterChoice(profile_, choice_, selected.isEmpty() ? -1 : list_->row(selected.front()));
    QDialog::accept();
}

} // namespace quillmere
