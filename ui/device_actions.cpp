// The main window's device actions: Configure and Set IP Address. Each works
// on its own copy of the current device, which a rebuild behind an open
// dialog may replace.
#include "ui/discovery_dialog.h"

#include "discovery/device_page.h"
#include "discovery/exchange_route.h"
#include "discovery/pinger.h"
#include "ui/app_texts.h"
#include "ui/device_list_model.h"
#include "ui/platform_qt/message_box.h"
#include "ui/platform_qt/responsive_wait.h"
#include "ui/platform_qt/wait_cursor.h"
#include "ui/set_ip_dialog.h"

namespace quillmere {

void DiscoveryDialog::configureDevice()
{
    updateCurrentDevice();
    if (!currentDevice_)
        return;
    DeviceRecord targetDevice = *currentDevice_;

    if (targetDevice.ipAddress == 0) {
        SetIpDialog dialog(this, targetDevice, profile_, [this] { return listedDevices(); });
        if (dialog.exec() != QDialog::Accepted || !dialog.applySucceeded())
            return;
        targetDevice.ipAddress = dialog.newAddress();
    }

    const QString url = QString::fromStdString(devicePageUrl(targetDevice.ipAddress));
    WaitCursor wait;
    const std::uint32_t address = targetDevice.ipAddress;
    const std::uint32_t route = routeToDevice(targetDevice.mac);
    if (waitResponsivelyFor([address, route] { return Pinger::rawPing(address, route); })) {
        if (!urlOpener_(QUrl(url)))
            showProgramMessage(this, QString::fromLatin1(texts::NoBrowser).arg(url));
    } else {
        showProgramMessage(this, QString::fromLatin1(texts::NotResponding));
    }
}

std::vector<DeviceRecord> DiscoveryDialog::listedDevices() const
{
    // What the address rules look at: who has which address.
    std::vector<DeviceRecord> listed;
    for (const DeviceRow& row : model_->rows()) {
        if (row.device == nullptr)
            continue;
        DeviceRecord& record = listed.emplace_back();
        record.mac = row.device->mac;
        record.ipAddress = row.device->ipAddress;
    }
    return listed;
}

void DiscoveryDialog::onSetIpAddress()
{
    ensureRowSelected();
    updateCurrentDevice();
    if (!currentDevice_)
        return;
    SetIpDialog dialog(this, *currentDevice_, profile_, [this] { return listedDevices(); });
    dialog.exec();
}

} // namespace quillmere
