#include "ui/set_ip_dialog.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>

#include "discovery/address_rules.h"
#include "discovery/device_table.h"
#include "discovery/host_at_address.h"
#include "platform/ipv4.h"
#include "presentation/device_text.h"
#include "discovery/set_address_flow.h"
#include "presentation/device_text.h"
#include "protocol/channel.h"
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
#include "ui/platform_qt/window_messages.h"
#include "ui/title_bar.h"

namespace quillmere {

namespace {

// As the address travels: network byte order.
std::uint32_t readControl(const IpAddressEdit& control)
{
    return platform::toNetworkOrder(control.address());
}

// The window's side of the flow: the password asked in its own dialog, every
// wait on a helper thread while the windows keep answering.
class WindowFlowHost : public FlowHost {
public:
    WindowFlowHost(QWidget* parent, const DeviceRecord& device)
        : parent_(parent), name_(deviceText(device.name)), mac_(QString::fromStdString(macText(device.mac)))
    {
    }

    std::optional<std::string> devicePassword() override
    {
        PasswordDialog passwordDialog(parent_, name_, mac_);
        int answer = 0;
        {
            // Normal pointer while the user types; the wait cursor is back for the retry.
            WaitCursorPause pause;
            answer = passwordDialog.exec();
        }
        if (answer != QDialog::Accepted)
            return std::nullopt;
        return passwordDialog.password();
    }

    void wait(FlowStep, const std::function<void()>& work) override { waitResponsively(work); }

private:
    QWidget* parent_;
    QString name_;
    QString mac_;
};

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
    hadNoAddress_ = targetDevice_.ipAddress == 0;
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
    connect(ok, &QPushButton::clicked, this, &SetIpDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(units.size(238, 172));
    keepTitleWhole(*this);
    address_->setFocus();
}

bool SetIpDialog::addressRulesAllowSending()
{
    const NetConfigSettings entered{readControl(*address_), readControl(*subnetMask_), readControl(*gateway_),
                                    targetDevice_.mac};
    const std::vector<DeviceRecord> listed = listed_ ? listed_() : std::vector<DeviceRecord>{};
    std::vector<AddressProblem> problems = addressProblems(entered, listed);
    if (problems.empty() || !problems.front().hard()) {
        // A host the list cannot show may have the address: it answers a connection attempt.
        WaitCursor wait;
        const std::uint32_t current = targetDevice_.ipAddress;
        if (auto host = waitResponsivelyFor([&] { return hostAtAddress(entered, current, listed); }))
            problems.push_back(std::move(*host));
    }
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

std::optional<bool> SetIpDialog::applySettings()
{
    SetAddressRequest request;
    request.settings.mac = targetDevice_.mac;
    targetDevice_.ipAddress = request.settings.ipAddress = newAddress_ = readControl(*address_);
    targetDevice_.subnetMask = request.settings.subnetMask = readControl(*subnetMask_);
    targetDevice_.gateway = request.settings.gateway = readControl(*gateway_);
    request.rebootAfterwards = !hadNoAddress_;
    request.defaultPassword = defaultDevicePassword(profile_);

    WindowFlowHost host(this, targetDevice_);
    const SetAddressOutcome outcome = setDeviceAddress(request, host);
    const ExchangeResult result = outcome.exchanges.result();
    applySucceeded_ = outcome.change == ChangeOutcome::Set || outcome.change == ChangeOutcome::SetRestartUnconfirmed;
    switch (outcome.change) {
    case ChangeOutcome::Set: break;
    case ChangeOutcome::SetRestartUnconfirmed:
        showProgramMessage(this, QString::fromLatin1(texts::RestartUnconfirmed));
        break;
    case ChangeOutcome::Unknown: showProgramMessage(this, QString::fromLatin1(texts::ChangeUnconfirmed)); break;
    case ChangeOutcome::NotSet:
        if (result != ResultRefused)
            showProgramMessage(this, QString::fromLatin1(texts::SetIpFailed).arg(static_cast<int>(result)));
        else if (outcome.exchanges.retried()) // refused once only: the user cancelled the password
            showProgramMessage(this, QString::fromLatin1(texts::SetIpRefused)
                                         .arg(QString::number(static_cast<int>(result)),
                                              deviceText(outcome.exchanges.last().deviceMessage.data())));
        break;
    }
    return outcome.answers;
}

void SetIpDialog::accept()
{
    // Before anything is sent; the dialog stays open for the settings to be mended.
    if (!addressRulesAllowSending())
        return;
    {
        WaitCursor wait;
        const std::optional<bool> answers = applySettings();
        if (answers == true) {
            waitResponsively([this] { rediscoverKeeping(targetDevice_); });
            // The list shows the kept device even if no reply follows.
            if (parentWidget() != nullptr && !updateDiscoveryPending().exchange(true))
                QCoreApplication::postEvent(parentWidget(), new QEvent(updateDiscoveryMessage()));
        } else if (answers == false)
            showProgramMessage(this, QString::fromLatin1(texts::NotResponding));
    }
    QDialog::accept();
}

} // namespace quillmere
