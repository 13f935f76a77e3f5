#pragma once

#include <QByteArray>
#include <QString>

namespace quillmere {

class DeviceListModel;

// The Qt face of presentation/device_list_export.h, for the model's rows.
// A row's cells joined by tabs; empty for a status row or none.
QString rowAsTabSeparatedText(const DeviceListModel& model, int row);
QByteArray deviceListCsv(const DeviceListModel& model);

} // namespace quillmere
