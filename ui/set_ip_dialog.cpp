#include "ui/set_ip_dialog.h"

#include <thread>

#include <arpa/inet.h>

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "discovery/address_rules.h"
#include "discovery/device_table.h"
#include "discovery/device_text.h"
#include "discovery/pinger.h"
#include "platform/socket.h"
#include "protocol/exchanges.h"
#include "protocol/timing.h"
#include "settings/settings_profile.h"
#include "ui/app_texts.h"
#include "ui/device_qstring.h"
#include "ui/dialog_controls.h"
#include "ui/dialog_units.h"
#include "ui/elided_label.h"
#include "ui/ip_address_edit.h"
#include "ui/password_dialog.h"
#include "ui/platform_qt/message_box.h"
#include "ui/platform_qt/responsive_wait.h"
#include "ui/platform_qt/wait_cursor.h"

namespace quillmere {

namespace {

// The four fields written as a dotted quad and parsed back, as the address
// travels: network byte order.
std::uint32_t readControl(const IpAddressEdit& control)
{
    const auto fields = control.fields();
    const QByteArray text =
        QStringLiteral("%1.%2.%3.%4").arg(fields[0]).arg(fields[1]).arg(fields[2]).arg(fields[3]).toLatin1();
    std::uint32_t address = 0;
    platform::parseDottedQuad(text.constData(), address);
    return address;
}

} // namespace

SetIpDialog::SetIpDialog(QWidget* parent, const DeviceRecord& device, Profile& profile, ListedDevices listed)
    : QDialog(parent), targetDevice_(device), profile_(profile), listed_(std::move(listed))
{
    setObjectName(QStringLiteral("setIpDialog"));
    setWindowModality(Qt::WindowModal);  // blocks its owner only
    const DialogUnits units(*this);

    units.place(*staticText(this, QString::fromLatin1(texts::MacLabel)), 7, 49, 46, 8);
    units.place(*new QGroupBox(QString::fromLatin1(texts::NetworkSettings), this), 7, 65, 224, 79);
    units.place(*staticText(this, QString::fromLatin1(texts::IpLabel)), 22, 83, 83, 8);
    address_ = new IpAddressEdit(this);
    address_->setObjectName(QStringLiteral("address"));
    units.place(*address_, 118, 80, 100, 13);
    units.place(*staticText(this, QString::fromLatin1(texts::MaskLabel)), 22, 104, 83, 8);
    subnetMask_ = new IpAddressEdit(this);
    subnetMask_->setObjectName(QStringLiteral("subnetMask"));
    units.place(*subnetMask_, 118, 101, 100, 13);
    units.place(*staticText(this, QString::fromLatin1(texts::GatewayLabel)), 22, 125, 83, 8);
    gateway_ = new IpAddressEdit(this);
    gateway_->setObjectName(QStringLiteral("gateway"));
    units.place(*gateway_, 118, 123, 100, 12);

    QPushButton* ok = pushButton(this, texts::Ok, "ok");
    ok->setDefault(true);
    units.place(*ok, 67, 151, 50, 14);
    QPushButton* cancel = pushButton(this, texts::Cancel, "cancel");
    units.place(*cancel, 121, 151, 50, 14);

    // Start: everything shown comes from the dialog's own copy of the device.
    hadNoAddress_ = targetDevice_.ipAddress == 0;
    const QString product = deviceText(productName(targetDevice_));
    setWindowTitle(literalWindowTitle(QString::fromLatin1(texts::SetIpCaption).arg(product)));
    char mac[MacTextSize];
    units.place(*staticText(this, QString::fromLatin1(texts::ProductLabel)), 7, 39, 34, 8);
    // The device's own texts keep to the template's width, with an ellipsis
    // where they do not fit.
    const auto deviceLabel = [&](const QString& text, const char* name, int top) {
        auto* label = new ElidedLabel(text, this);
        label->setObjectName(QString::fromLatin1(name));
        label->setGeometry(units.rect(118, top, 112, 8));
    };
    deviceLabel(product, "product", 39);
    deviceLabel(QString::fromLatin1(macText(targetDevice_.mac, mac)), "mac", 49);
    units.place(*staticText(this, QString::fromLatin1(texts::SetIpIntroduction), {}, Wrap::Yes), 7, 7, 224, 24);

    address_->setAddress(ntohl(targetDevice_.ipAddress));
    subnetMask_->setAddress(ntohl(targetDevice_.subnetMask));
    gateway_->setAddress(ntohl(targetDevice_.gateway));

    // "10.0.0.5/24" pasted into the address gives the mask too.
    connect(address_, &IpAddressEdit::maskPasted, subnetMask_, &IpAddressEdit::setAddress);
    connect(ok, &QPushButton::clicked, this, &SetIpDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(units.size(238, 172));
    address_->setFocus();
}

bool SetIpDialog::addressRulesAllowSending()
{
    const NetConfigSettings entered{readControl(*address_), readControl(*subnetMask_), readControl(*gateway_),
                                    targetDevice_.mac};
    const std::vector<AddressProblem> problems =
        addressProblems(entered, listed_ ? listed_() : std::vector<DeviceRecord>{});
    if (problems.empty())
        return true;
    const AddressProblem& first = problems.front();
    if (first.hard()) {
        showProgramMessage(this, QString::fromStdString(first.message));
    } else {
        // Soft problems only (hard ones come first): all of them in one question.
        QStringList lines;
        for (const AddressProblem& problem : problems)
            lines << QString::fromStdString(problem.message);
        if (askProgramQuestion(this, QString::fromLatin1(texts::SendAnyway).arg(lines.join(QLatin1Char('\n')))))
            return true;
    }
    IpAddressEdit* culprit = address_;
    if (first.rule == AddressRule::MaskNotContiguous)
        culprit = subnetMask_;
    else if (first.rule == AddressRule::GatewayIsAddress || first.rule == AddressRule::GatewayOutsideSubnet)
        culprit = gateway_;
    culprit->setFocus(Qt::TabFocusReason);
    return false;
}

ExchangeResult SetIpDialog::applySettings()
{
    NetConfigSettings settings{};
    settings.mac = targetDevice_.mac;
    DeviceMessage deviceMessage{};

    targetDevice_.ipAddress = settings.ipAddress = newAddress_ = readControl(*address_);
    targetDevice_.subnetMask = settings.subnetMask = readControl(*subnetMask_);
    targetDevice_.gateway = settings.gateway = readControl(*gateway_);
    const bool rebootAfterwards = !hadNoAddress_;
    const std::string defaultPassword = defaultDevicePassword(profile_);

    // The exchanges, the pause and the probe wait on a helper thread, so the
    // windows keep answering the desktop meanwhile.
    const auto exchange = [&](const std::optional<std::string>& password) {
        return waitResponsivelyFor(
            [&] { return setNetworkConfig(settings, password, defaultPassword, &deviceMessage, rebootAfterwards); });
    };
    ExchangeResult result = exchange(std::nullopt);
    if (result == ResultOk)
        return result;

    applySucceeded_ = false;
    if (result != ResultRefused) {
        showProgramMessage(this, QString::fromLatin1(texts::SetIpFailed).arg(static_cast<int>(result)));
        return result;
    }

    PasswordDialog passwordDialog(this);
    int answer = 0;
    {
        // Normal pointer while the user types; the wait cursor is back for the retry.
        WaitCursorPause pause;
        answer = passwordDialog.exec();
    }
    if (answer != QDialog::Accepted)
        return result;
    deviceMessage.fill('\0');
    result = exchange(passwordDialog.password());
    if (result == ResultOk) {
        applySucceeded_ = true;
    } else if (result == ResultRefused) {
        deviceMessage.back() = '\0';
        showProgramMessage(this, QString::fromLatin1(texts::SetIpRefused)
                                     .arg(QString::number(static_cast<int>(result)), deviceText(deviceMessage.data())));
    } else {
        showProgramMessage(this, QString::fromLatin1(texts::SetIpFailed).arg(static_cast<int>(result)));
    }
    return result;
}

void SetIpDialog::accept()
{
    // Before anything is sent; the dialog stays open for the settings to be mended.
    if (!addressRulesAllowSending())
        return;
    {
        WaitCursor wait;
        if (applySettings() == ResultOk) {
            const std::uint32_t address = newAddress_;
            const bool answered = waitResponsivelyFor([address] {
                std::this_thread::sleep_for(timing().settleAfterChange);
                return Pinger::rawPing(address);
            });
            if (answered)
                waitResponsively([] { deviceTable().clearAndRediscover(); });
            else
                showProgramMessage(this, QString::fromLatin1(texts::NotResponding));
        }
    }
    QDialog::accept();
}

} // namespace quillmere
