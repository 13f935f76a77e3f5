#pragma once

#include <cstdint>
#include <vector>

#include <windows.h>

#include "protocol/device_record.h"

namespace quillmere {
class Profile;
}

namespace quillmere::win32 {

struct SetIpResult {
    bool accepted = false;        // ended with OK (whether or not the change took)
    bool applySucceeded = false;  // the device took the new settings
    std::uint32_t newAddress = 0; // network byte order
};

// "Set IP Address" for `device`, modal, owned by `owner`: the settings
// checked against the address rules (`listed`: who has which address), sent
// with the default password and, when refused, the device's own; after a
// change, the settle pause, the probe and a new discovery when it answers.
SetIpResult runSetIpDialog(HWND owner, const DeviceRecord& device, Profile& profile,
                           const std::vector<DeviceRecord>& listed);

} // namespace quillmere::win32
