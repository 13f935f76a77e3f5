#pragma once

#include <chrono>
#include <optional>

#include <windows.h>

namespace quillmere::win32 {

// "Wait for Replies", modal, owned by `owner`, showing `current`: the wait
// chosen, within the bounds the setting takes, or none when cancelled.
std::optional<std::chrono::milliseconds> askQuietWait(HWND owner, std::chrono::milliseconds current);

} // namespace quillmere::win32
