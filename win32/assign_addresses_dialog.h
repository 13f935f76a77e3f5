#pragma once

#include <optional>
#include <vector>

#include <windows.h>

#include "presentation/address_range.h"

namespace quillmere::win32 {

// "Assign Addresses": consecutive addresses for `selected` from a start
// address, with one mask and gateway, previewed row by row as the fields
// change; OK only while the range can be given. The plan on OK, none on Cancel.
std::optional<RangePlan> askAddressRange(HWND owner, const std::vector<DeviceRecord>& selected,
                                         const std::vector<DeviceRecord>& listed);

} // namespace quillmere::win32
