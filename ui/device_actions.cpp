// The main window's device actions: Configure and Set IP Address, as the
// presentation layer sequences them. Each works on its own copy of the
// current device, which a rebuild behind an open dialog may replace.
#include "ui/discovery_dialog.h"

#include "presentation/device_actions.h"
#include "ui/device_list_model.h"
#include "ui/set_ip_dialog.h"
#include "ui/window_action_host.h"

namespace quillmere {

void DiscoveryDialog::configureDevice()
{
    updateCurrentDevice();
    if (!currentDevice_)
        return;
    WindowActionHost host(this, this, urlOpener_, [this](const DeviceRecord& device) {
        SetIpDialog dialog(this, device, profile_, [this] { return listedDevices(); });
        dialog.exec();
        return dialog.takenAddress();
    });
    // A rebuild during the action's waits replaces currentDevice_.
    const DeviceRecord device = *currentDevice_;
    quillmere::configureDevice(device, host);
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
