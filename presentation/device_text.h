#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "protocol/device_record.h"
#include "protocol/device_view.h"

namespace quillmere {

// The product name shown for a device: its own product text, else the
// product-name row of its code ("Unknown" for codes outside 0..16); null for
// a record that was not filled from a DiscoveryReply.
const char* productName(const DeviceRecord& record);
std::string_view productName(const DeviceView& device);

// A device text as UTF-8: kept as it is when it is valid UTF-8, otherwise read
// as Latin-1, byte for byte, so no device text is ever lost or rejected.
std::string deviceTextUtf8(std::string_view bytes);

// A text as every surface shows it (the window, the command line's table
// and messages): control characters (C0, DEL, C1) and bytes that are not
// UTF-8 become \xHH, bidirectional controls \uHHHH, so that a device's text
// can neither drive a terminal nor reorder what the user reads. JSON carries
// texts whole instead, written ASCII-safe (see jsonText).
std::string escapeControls(std::string_view text);

// The text of a NUL-terminated field of `size` bytes (never read past it),
// decoded by deviceTextUtf8.
std::string decodeDeviceField(const char* field, std::size_t size);

} // namespace quillmere
