#pragma once

#include <windows.h>

namespace quillmere::win32 {

// A dialog opens centred over its owner, as the Qt window's dialogs do, and
// stays on the owner's monitor.
void centreOnOwner(HWND dialog);

} // namespace quillmere::win32
