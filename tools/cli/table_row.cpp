/*
 * Turns a device into table text by walking columnEntries(), so the cells keep the order of that
 * column table.
 */
#include "tools/cli/table_row.h"

#include "presentation/device_columns.h"
#include "presentation/device_rows.h"

namespace quillmere::cli {

TableRow tableRow(const DeviceView& device, const std::vector<LocalAdapter>& adapters)
{
    // Must stay a named local, since `shown` is built from its address.
    const ListedDevice listed = listedView(device);
    const DeviceRow shown{&listed};
    TableRow row;
    for (const ColumnEntry& column : columnEntries())
        row.cells.push_back(shown.shownText(column.column));
    row.adapter = answeredOnText(device.receivedOn, device.alsoReceivedOn, adapters);
    return row;
}

} // namespace quillmere::cli
