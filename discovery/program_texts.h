#pragma once

#include "discovery/device_rows.h"

// The texts both programs show, each in one place; the window's own are in
// ui/app_texts.h.

namespace quillmere::texts {

inline constexpr const char* ColumnHeadings[ColumnCount] = {"IP Address", "MAC Address", "Name", "Product"};
inline constexpr char Searching[] = "Searching...";
inline constexpr char NothingFound[] = "No devices found.";

} // namespace quillmere::texts
