#pragma once

#include <vector>

#include <QDialog>

#include "presentation/address_range.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace quillmere {

class IpAddressEdit;

// "Assign Addresses": consecutive addresses for the selected devices from a
// start address, with one mask and gateway, shown as a table before anything
// is sent. OK is there only while the range can be given.
class AssignAddressesDialog : public QDialog {
    Q_OBJECT
public:
    AssignAddressesDialog(QWidget* parent, std::vector<DeviceRecord> selected, std::vector<DeviceRecord> listed);

    // The range as the table shows it; read after OK.
    const RangePlan& plan() const { return plan_; }

private:
    void updatePreview();

    std::vector<DeviceRecord> selected_;
    std::vector<DeviceRecord> listed_;
    RangePlan plan_;
    IpAddressEdit* start_;
    IpAddressEdit* subnetMask_;
    IpAddressEdit* gateway_;
    QTableWidget* preview_;
    QLabel* refusal_;
    QPushButton* ok_;
};

} // namespace quillmere
