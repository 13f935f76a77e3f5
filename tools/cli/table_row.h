#pragma once

#include <string>
#include <vector>

#include "discovery/local_adapters.h"
#include "protocol/device_view.h"

namespace quillmere::cli {

// One device's row of the command line's table: the column table's cells as
// every window shows them (UTF-8, controls escaped), one per column, and the
// adapters it answered on ("" when unknown), which only some listings show.
struct TableRow {
    std::vector<std::string> cells;
    std::string adapter;
};

// The row of a device of this host's table.
TableRow tableRow(const DeviceView& device, const std::vector<LocalAdapter>& adapters = {});

} // namespace quillmere::cli
