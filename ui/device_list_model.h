#pragma once

#include <array>
#include <vector>

#include <QAbstractTableModel>
#include <QIcon>

#include "presentation/device_list.h"

namespace quillmere {

// The Qt face of DeviceList, which decides the rows, their order and the
// selection rules; this class only maps them onto a view. Rows refer to the
// list's own compact copies, so a row never reaches a record that the device
// table has since replaced or deleted.
class DeviceListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class State { Searching, Devices, NothingFound, Empty };

    explicit DeviceListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // `toolTip` (plain text) is shown over the status row.
    void showStatus(StatusRow status, const QString& toolTip = {});
    // Replaces all rows with those of the device table, sorted by `column`.
    // Takes the table lock for the copy only.
    void rebuild(int column);
    // Sorts the rows in place; reads no table record.
    void sortBy(int column);
    // The list's Refresh, the view told of the "Searching..." row before
    // `host` shows it.
    void refresh(ListHost& host, std::chrono::milliseconds pause);

    State state() const;
    const QString& statusToolTip() const { return statusToolTip_; }
    // A row that shows a device, not a status row.
    bool isDeviceRow(int row) const;
    const std::vector<DeviceRow>& rows() const { return list_.rows(); }
    DeviceList& list() { return list_; }
    const DeviceList& list() const { return list_; }

private:
    DeviceList list_;
    QString statusToolTip_;
    std::array<QIcon, RowPictureCount> images_; // by RowPicture
};

} // namespace quillmere
