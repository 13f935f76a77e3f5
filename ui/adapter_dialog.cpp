#include "ui/adapter_dialog.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "ui/app_texts.h"
#include "ui/dialog_units.h"

namespace quillmere {

AdapterDialog::AdapterDialog(Profile& profile, QWidget* owner)
    : QDialog(owner), profile_(profile), choice_(startAdapterChoice(profile))
{
    setObjectName(QStringLiteral("adapterDialog"));
    setWindowTitle(QString::fromLatin1(texts::AdapterCaption));
    const DialogUnits units(*this);

    auto* ok = new QPushButton(QString::fromLatin1(texts::Ok), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    units.place(*ok, 35, 117, 50, 14);
    auto* cancel = new QPushButton(QString::fromLatin1(texts::Cancel), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    units.place(*cancel, 88, 117, 50, 14);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("adapters"));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    units.place(*list_, 7, 56, 159, 53);
    for (const AdapterRow& row : choice_.rows)
        list_->addItem(QString::fromStdString(row.text));
    if (choice_.selectedRow >= 0)
        list_->setCurrentRow(choice_.selectedRow);

    auto* text = new QLabel(QString::fromLatin1(texts::AdapterIntroduction), this);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    units.place(*text, 7, 7, 159, 44);

    connect(ok, &QPushButton::clicked, this, &AdapterDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &AdapterDialog::reject);
    connect(list_, &QListWidget::itemDoubleClicked, this, &AdapterDialog::accept);

    setFixedSize(units.size(173, 138));
    list_->setFocus();
}

void AdapterDialog::accept()
{
    const auto selected = list_->selectedItems();
    acceptAdapterChoice(profile_, choice_, selected.isEmpty() ? -1 : list_->row(selected.front()));
    QDialog::accept();
}

} // namespace quillmere
