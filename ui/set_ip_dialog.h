#pragma once

#include <cstdint>

#include <QDialog>

#include "protocol/device_record.h"
#include "protocol/exchange_result.h"

namespace quillmere {

class IpAddressEdit;
class Profile;

// "Set IP Address": gives the device it was opened for a new address, mask
// and gateway, asking for the device's password when it refuses the default.
class SetIpDialog : public QDialog {
    Q_OBJECT
public:
    SetIpDialog(QWidget* parent, const DeviceRecord& device, Profile& profile);

    bool applySucceeded() const { return applySucceeded_; }
    std::uint32_t newAddress() const { return newAddress_; }  // network byte order
    const DeviceRecord& targetDevice() const { return targetDevice_; }

    // OK: sends the change, then waits, probes the new address and starts a
    // new discovery when the device answers there. Ends the dialog either way.
    void accept() override;

private:
    ExchangeResult applySettings();

    bool applySucceeded_ = true;
    bool hadNoAddress_ = false;
    std::uint32_t newAddress_ = 0;
    IpAddressEdit* subnetMask_;
    IpAddressEdit* gateway_;
    IpAddressEdit* address_;
    DeviceRecord targetDevice_;
    Profile& profile_;
};

} // namespace quillmere
