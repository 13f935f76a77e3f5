#pragma once

#include <cstdint>

#include <windows.h>

namespace quillmere::win32 {

// The IP address control, in network byte order as addresses travel; an
// empty field reads as 0.
std::uint32_t controlAddress(HWND control);
void setControlAddress(HWND control, std::uint32_t networkOrder);

// A dotted quad pasted into any field fills all four; "ADDRESS/BITS" fills
// `maskControl` with the mask too. Anything else pastes as the control would.
void acceptWholeAddressPastes(HWND control, HWND maskControl);

} // namespace quillmere::win32
