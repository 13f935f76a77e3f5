#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <windows.h>

#include "protocol/device_record.h"

namespace quillmere {
class Profile;
}

namespace quillmere::win32 {

// "Set IP Address" for `device`, modal, owned by `owner`, its OK as the
// device actions sequence it (`listed`: who has which address, for the
// address rules). The address the device now has (network byte order), none
// when the user cancelled or the change failed.
std::optional<std::uint32_t> runSetIpDialog(HWND owner, const DeviceRecord& device, Profile& profile,
                                            const std::vector<DeviceRecord>& listed);

} // namespace quillmere::win32
