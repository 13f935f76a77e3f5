#pragma once

#include <windows.h>

namespace quillmere::win32 {

// The About box, modal, owned by `owner`; its texts are made anew each time.
void runAboutDialog(HWND owner);

} // namespace quillmere::win32
