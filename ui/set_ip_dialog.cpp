/*
 * Lets the user edit a device's IP address, subnet mask and gateway, and sends them on OK. The
 * constructor fills three address controls from the dialog's copy of the device. accept() reads
 * them back, adds the device's MAC, the listed devices and the password, and passes the request to
 * setIpAddress(). The outcome decides whether the dialog closes or stays open with the focus on
 * one control.
 */
#include "ui/set_ip_dialog.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>

#include "platform/ipv4.h"
#include "presentation/device_actions.h"
#include "presentation/device_text.h"
#include "settings/settings_profile.h"
#include "presentation/window_texts.h"
#include "ui/device_qstring.h"
#include "ui/dialog_controls.h"
#include "ui/dialog_units.h"
#include "ui/elided_label.h"
#include "ui/ip_address_edit.h"
#include "ui/title_bar.h"
#include "ui/window_action_host.h"

namespace quillmere {

namespace {

// As the address travels: network byte order.
std::uint32_t readControl(const IpAddressEdit& control)
{
    // Undoes the toHostOrder() conversion made when the controls were filled, so an address left
    // untouched goes out exactly as it came in.
    return platform::toNetworkOrder(control.address());
}

} // namespace

SetIpDialog::SetIpDialog(QWidget* parent, const DeviceRecord& device, Profile& profile, ListedDevices listed)
    : QDialog(parent), targetDevice_(device), profile_(profile), listed_(std::move(listed))
{
    setObjectName(QStringLiteral("setIpDialog"));
    setWindowModality(Qt::WindowModal); // blocks its owner only
    const DialogUnits units(*this);

    QLabel* macCaption = staticText(this, QString::fromLatin1(texts::MacLabel));
    units.place(*macCaption, 7, 49, 46, 8);
    units.place(*new QGroupBox(QString::fromLatin1(texts::NetworkSettings), this), 7, 65, 224, 79);
    // Each control named after its label, which points at its first field.
    const auto addressControl = [&](const char* label, const char* name, int labelTop, int top, int height) {
        QLabel* caption = staticText(this, QString::fromLatin1(label));
        units.place(*caption, 22, labelTop, 83, 8);
        auto* control = new IpAddressEdit(this);
        control->setObjectName(QString::fromLatin1(name));
        control->setControlName(QString::fromLatin1(label).remove(QLatin1Char(':')));
        caption->setBuddy(control->field(0));
        units.place(*control, 118, top, 100, height);
        return control;
    };
    address_ = addressControl(texts::IpLabel, "address", 83, 80, 13);
    subnetMask_ = addressControl(texts::MaskLabel, "subnetMask", 104, 101, 13);
    gateway_ = addressControl(texts::GatewayLabel, "gateway", 125, 123, 12);

    QPushButton* ok = pushButton(this, texts::Ok, "ok");
    ok->setDefault(true);
    units.place(*ok, 67, 151, 50, 14);
    QPushButton* cancel = pushButton(this, texts::Cancel, "cancel");
    units.place(*cancel, 121, 151, 50, 14);

    // Start: everything shown comes from the dialog's own copy of the device.
    const QString product = deviceText(productName(targetDevice_));
    setWindowTitle(literalWindowTitle(QString::fromLatin1(texts::SetIpCaption).arg(product)));
    QLabel* productCaption = staticText(this, QString::fromLatin1(texts::ProductLabel));
    units.place(*productCaption, 7, 39, 34, 8);
    // The device's own texts keep to the template's width, with an ellipsis
    // where they do not fit.
    const auto deviceLabel = [&](const QString& text, const char* name, int top, QLabel* caption) {
        auto* label = new ElidedLabel(text, this);
        label->setObjectName(QString::fromLatin1(name));
        label->setGeometry(units.rect(118, top, 112, 8));
        label->setAccessibleName(caption->text().remove(QLatin1Char(':')).trimmed());
        // The label may show the text shortened, so the description carries it whole for a screen
        // reader.
        label->setAccessibleDescription(text);
    };
    deviceLabel(product, "product", 39, productCaption);
    deviceLabel(QString::fromLatin1(macText(targetDevice_.mac).c_str()), "mac", 49, macCaption);
    units.place(*staticText(this, QString::fromLatin1(texts::SetIpIntroduction), {}, Wrap::Yes), 7, 7, 224, 24);

    address_->setAddress(platform::toHostOrder(targetDevice_.ipAddress));
    subnetMask_->setAddress(platform::toHostOrder(targetDevice_.subnetMask));
    gateway_->setAddress(platform::toHostOrder(targetDevice_.gateway));

    // "10.0.0.5/24" pasted into the address gives the mask too.
    connect(address_, &IpAddressEdit::maskPasted, subnetMask_, &IpAddressEdit::setAddress);
    // Runs the override below, which closes the dialog only after the request was sent.
    connect(ok, &QPushButton::clicked, this, &SetIpDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Leaves the same margin of 7 units on the right and at the bottom: the group box ends at 7 +
    // 224 = 231 of 238, the buttons at 151 + 14 = 165 of 172.
    setFixedSize(units.size(238, 172));
    keepTitleWhole(*this);
    address_->setFocus();
}

void SetIpDialog::accept()
{
    SetIpRequest request;
    request.device = targetDevice_;
    // The three addresses are in network byte order. The MAC comes from the stored copy, so the
    // request stays with the device the dialog was opened for, whatever the list does meanwhile.
    request.entered = {readControl(*address_), readControl(*subnetMask_), readControl(*gateway_), targetDevice_.mac};
    // The callback may be empty, and request.listed then keeps its initial state. It is called on
    // each OK, so a second try works with the list as it is by then.
    if (listed_)
        request.listed = listed_();
    request.defaultPassword = defaultDevicePassword(profile_);
    WindowActionHost host(this, parentWidget());
    const SetIpOutcome outcome = setIpAddress(request, host);
    if (!outcome.sent) {
        // The dialog stays open for the settings to be mended.
        IpAddressEdit* const fields[] = {address_, subnetMask_, gateway_};
        // The value of mend is used as an index: 0 is the address, 1 the mask, 2 the gateway. Its
        // enumerators must keep the order of this array, or the wrong control gets the focus.
        fields[static_cast<int>(outcome.mend)]->setFocus(Qt::TabFocusReason);
        return;
    }
    // Sent and taken are separate results: a request that was sent but not taken still closes the
    // dialog, and takenAddress_ stays as it was. The address is kept in network byte order.
    if (outcome.taken)
        takenAddress_ = request.entered.ipAddress;
    QDialog::accept();
}

} // namespace quillmere
