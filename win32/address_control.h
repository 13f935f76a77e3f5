#pragma once

#include <cstdint>

#include <windows.h>

#include "protocol/device_record.h"

namespace quillmere::win32 {

// The IP address control, in network byte order as addresses travel; an
// empty field reads as 0.
std::uint32_t controlAddress(HWND control);
void setControlAddress(HWND control, std::uint32_t networkOrder);

// A dotted quad pasted into any field fills all four; "ADDRESS/BITS" fills
// `maskControl` with the mask too. Anything else pastes as the control would.
void acceptWholeAddressPastes(HWND control, HWND maskControl);

// A dialog's address, subnet mask and gateway controls, by id.
struct SettingsControls {
    int address;
    int subnetMask;
    int gateway;
};

// Shows `device`'s settings in them, each taking whole addresses pasted, and
// "ADDRESS/BITS" pasted into the address filling the mask too.
void startSettingsControls(HWND dialog, SettingsControls ids, const DeviceRecord& device);

} // namespace quillmere::win32
