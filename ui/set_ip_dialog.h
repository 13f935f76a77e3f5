#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QDialog>

#include "protocol/device_record.h"

namespace quillmere {

class IpAddressEdit;
class Profile;

// The devices the user sees listed, for the check that a new address is not
// already another's.
using ListedDevices = std::function<std::vector<DeviceRecord>()>;

// "Set IP Address": gives the device it was opened for a new address, mask
// and gateway, asking for the device's password when it refuses the default.
// Settings that break an address rule are shown before anything is sent.
class SetIpDialog : public QDialog {
    Q_OBJECT
public:
    SetIpDialog(QWidget* parent, const DeviceRecord& device, Profile& profile, ListedDevices listed = {});

    bool applySucceeded() const { return applySucceeded_; }
    std::uint32_t newAddress() const { return newAddress_; } // network byte order
    const DeviceRecord& targetDevice() const { return targetDevice_; }

    // OK: sends the change, then waits, probes the new address and starts a
    // new discovery when the device answers there. Ends the dialog either way.
    void accept() override;

private:
    // False when the entered settings break a hard rule, or a soft one that
    // the user does not want to send; the focus is then where to mend it.
    bool addressRulesAllowSending();
    // Sends the entered settings and shows why when they were not taken;
    // whether the device then answers at its new address, none when not probed.
    std::optional<bool> applySettings();

    bool applySucceeded_ = true;
    bool hadNoAddress_ = false;
    std::uint32_t newAddress_ = 0;
    IpAddressEdit* subnetMask_;
    IpAddressEdit* gateway_;
    IpAddressEdit* address_;
    DeviceRecord targetDevice_;
    Profile& profile_;
    ListedDevices listed_;
};

} // namespace quillmere
