/*
 * Hands the model's rows to the presentation layer's formatters and converts their text to Qt
 * types.
 */
#include "ui/device_list_export.h"

#include "presentation/device_list_export.h"
#include "ui/device_list_model.h"

namespace quillmere {

QString rowAsTabSeparatedText(const DeviceListModel& model, int row)
{
    if (row < 0 || static_cast<std::size_t>(row) >= model.rows().size())
        return {};
    return QString::fromStdString(tabSeparatedRow(model.rows()[static_cast<std::size_t>(row)]));
}

QByteArray deviceListCsv(const DeviceListModel& model)
{
    // Passing the rows selects the presentation layer's overload, so this does not call itself.
    return QByteArray::fromStdString(deviceListCsv(model.rows()));
}

} // namespace quillmere
