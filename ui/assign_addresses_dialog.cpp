/*
 * Lets the user enter a start address, mask and gateway and shows at once which address each
 * selected device would get. Every edit leads to updatePreview(), which has planRange make a new
 * plan from the fields, the selected devices and the listed ones. The table, the refusal text and
 * the OK button are then set from that plan. The caller reads the plan after the dialog is
 * accepted, so what was previewed last is what gets used.
 */
#include "ui/assign_addresses_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/ipv4.h"
#include "presentation/device_columns.h"
#include "presentation/device_text.h"
#include "presentation/window_texts.h"
#include "ui/device_qstring.h"
#include "ui/ip_address_edit.h"
#include "ui/title_bar.h"

namespace quillmere {

namespace {

// Enabled is the only flag, so a cell can be neither edited nor selected. The table owns the item
// once setItem has taken it.
QTableWidgetItem* cell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

QString quad(std::uint32_t networkOrder)
{
    return QString::fromStdString(platform::dottedQuadFromNetworkOrder(networkOrder));
}

} // namespace

// Both lists are the dialog's own copies, so the preview keeps working on the same devices however
// the main list changes meanwhile.
AssignAddressesDialog::AssignAddressesDialog(QWidget* parent, std::vector<DeviceRecord> selected,
                                             std::vector<DeviceRecord> listed)
    : QDialog(parent), selected_(std::move(selected)), listed_(std::move(listed))
{
    setObjectName(QStringLiteral("assignAddressesDialog"));
    setWindowModality(Qt::WindowModal); // blocks its owner only
    setWindowTitle(QString::fromLatin1(texts::AssignAddressesCaption));

    auto* layout = new QVBoxLayout(this);
    // Wrapped: on one line it would make the dialog wider than most screens.
    auto* introduction = new QLabel(selected_.size() == 1
                                        ? QString::fromLatin1(texts::AssignAddressesIntroductionOne)
                                        : QString::fromLatin1(texts::AssignAddressesIntroduction).arg(selected_.size()),
                                    this);
    introduction->setWordWrap(true);
    layout->addWidget(introduction);
    auto* form = new QFormLayout;
    start_ = new IpAddressEdit(this);
    start_->setObjectName(QStringLiteral("start"));
    subnetMask_ = new IpAddressEdit(this);
    subnetMask_->setObjectName(QStringLiteral("subnetMask"));
    gateway_ = new IpAddressEdit(this);
    gateway_->setObjectName(QStringLiteral("gateway"));
    form->addRow(QString::fromLatin1(texts::StartAddressLabel), start_);
    form->addRow(QString::fromLatin1(texts::MaskLabel), subnetMask_);
    form->addRow(QString::fromLatin1(texts::GatewayLabel), gateway_);
    layout->addLayout(form);

    // Starts without rows; updatePreview() sets one for each selected device.
    preview_ = new QTableWidget(0, 4, this);
    preview_->setObjectName(QStringLiteral("preview"));
    // The first two headings come from the device list's column table, so both places name these
    // columns alike.
    preview_->setHorizontalHeaderLabels(
        {QString::fromLatin1(columnEntry(ColumnMac)->heading), QString::fromLatin1(columnEntry(ColumnName)->heading),
         QString::fromLatin1(texts::NowHeading), QString::fromLatin1(texts::NewHeading)});
    preview_->verticalHeader()->hide();
    preview_->horizontalHeader()->setStretchLastSection(true);
    preview_->setSelectionMode(QAbstractItemView::NoSelection);
    layout->addWidget(preview_);
    refusal_ = new QLabel(this);
    refusal_->setObjectName(QStringLiteral("refusal"));
    // Plain text, so that characters which look like markup are shown as they are.
    refusal_->setTextFormat(Qt::PlainText);
    refusal_->setWordWrap(true);
    layout->addWidget(refusal_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Kept because updatePreview() switches it, which is why the buttons have to exist before the
    // first preview.
    ok_ = buttons->button(QDialogButtonBox::Ok);
    ok_->setObjectName(QStringLiteral("ok"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancel"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The first device's settings are where a range usually starts.
    if (!selected_.empty()) {
        start_->setAddress(platform::toHostOrder(selected_.front().ipAddress));
        subnetMask_->setAddress(platform::toHostOrder(selected_.front().subnetMask));
        gateway_->setAddress(platform::toHostOrder(selected_.front().gateway));
    }
    // A mask that the start field reports from a paste goes into the mask field, whose own text
    // changes then renew the preview.
    connect(start_, &IpAddressEdit::maskPasted, subnetMask_, &IpAddressEdit::setAddress);
    // Three edits of four fields give twelve connections. They are made after the fields were
    // filled, so filling them does not plan with half-set values; the single call below makes the
    // first plan.
    for (IpAddressEdit* edit : {start_, subnetMask_, gateway_})
        for (int field = 0; field < 4; ++field)
            connect(edit->field(field), &QLineEdit::textChanged, this, &AssignAddressesDialog::updatePreview);
    updatePreview();
    keepTitleWhole(*this);
    // Half as wide again as the layout asks for, so a hint of 400 pixels gives 600.
    resize(sizeHint().width() * 3 / 2, sizeHint().height());
    start_->setFocus();
}

// Makes the plan anew from the current fields and replaces the old one, whether or not it is
// refused.
void AssignAddressesDialog::updatePreview()
{
    const RangeRequest request{platform::toNetworkOrder(start_->address()),
                               platform::toNetworkOrder(subnetMask_->address()),
                               platform::toNetworkOrder(gateway_->address())};
    plan_ = planRange(selected_, request, listed_);
    preview_->setRowCount(static_cast<int>(selected_.size()));
    for (std::size_t i = 0; i < selected_.size(); ++i) {
        const DeviceRecord& device = selected_[i];
        const int row = static_cast<int>(i);
        preview_->setItem(row, 0, cell(QString::fromStdString(macText(device.mac))));
        preview_->setItem(row, 1, cell(deviceText(device.name)));
        preview_->setItem(row, 2, cell(quad(device.ipAddress)));
        // Entries are read by the index of the selected device, so they have to be in the same
        // order and as many. A refused plan is not indexed at all; its cells stay blank.
        preview_->setItem(row, 3, cell(plan_.refusal.empty() ? quad(plan_.entries[i].settings.ipAddress) : QString()));
    }
    refusal_->setText(QString::fromStdString(plan_.refusal));
    // OK needs a plan that is not refused and has at least one entry, so an accepted dialog hands
    // the caller something to send.
    ok_->setEnabled(plan_.refusal.empty() && !plan_.entries.empty());
}

} // namespace quillmere
