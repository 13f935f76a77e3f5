#pragma once

#include "presentation/device_rows.h"

// The texts both programs show, each in one place; the window's own are in
// ui/app_texts.h.

namespace quillmere::texts {

inline constexpr char Searching[] = "Searching...";
inline constexpr char NothingFound[] = "No devices found.";
// Before the adapters a device answered on, in a device row's tooltip.
inline constexpr char AnsweredOn[] = "Answered on ";
// %1: MaxDevices. Under the list when the device table is cut.
inline constexpr char ListCut[] =
    "The list stops at %1 devices: more answered than any real network holds, so something floods the network "
    "with replies. The devices that answered first are listed.";

} // namespace quillmere::texts
