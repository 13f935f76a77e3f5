#pragma once

#include <windows.h>

namespace quillmere {
class Profile;
}

namespace quillmere::win32 {

// "Choose Adapter for Discovery", modal, owned by `owner` (which takes no
// input meanwhile); OK makes the selected row the discovery adapter.
void runAdapterDialog(HWND owner, Profile& profile);

} // namespace quillmere::win32
