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

    // The address the device took (network byte order); none when it was
    // not sent or not taken.
    std::optional<std::uint32_t> takenAddress() const { return takenAddress_; }

    // OK: the set-address sequence (setIpAddress); ends the dialog once the
    // settings were sent.
    void accept() override;

private:
    std::optional<std::uint32_t> takenAddress_;
    IpAddressEdit* subnetMask_;
    IpAddressEdit* gateway_;
    IpAddressEdit* address_;
    const DeviceRecord targetDevice_;
    Profile& profile_;
    ListedDevices listed_;
};

} // namespace quillmere
