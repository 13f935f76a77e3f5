#pragma once

#include <optional>
#include <string>

#include <windows.h>

namespace quillmere::win32 {

// "Enter Password", modal, owned by `owner`: the password typed (UTF-8), or
// none when cancelled.
std::optional<std::string> askDevicePassword(HWND owner);

} // namespace quillmere::win32
