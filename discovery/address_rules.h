#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "protocol/device_record.h"
#include "protocol/message.h"

namespace quillmere {

// The checks made before a device is given new settings, the same for the
// desktop program and the command line. A hard rule guards against settings
// that leave a device unreachable (on site: a ladder and a factory reset); a
// soft one against settings that are only probably wrong, which the user may
// confirm.
enum class AddressRule {
    MaskNotContiguous,
    AddressInZeroNetwork,    // 0.x.x.x other than 0.0.0.0 itself ("no address")
    AddressMulticast,        // 224.0.0.0/4
    AddressLimitedBroadcast, // 255.255.255.255
    AddressIsNetwork,        // host part all zeros
    AddressIsBroadcast,      // host part all ones
    GatewayIsAddress,
    GatewayOutsideSubnet,
    AddressInUse,   // by another device in the list
    AddressAnswers, // a host that is no listed device answers there (hostAtAddress)
};

enum class RuleSeverity { Hard, Soft };

struct AddressProblem {
    AddressRule rule;
    RuleSeverity severity;
    std::string message; // one sentence for a message box or a terminal; no device text in it
    MacAddress holder{}; // AddressInUse: the device that has the address

    bool hard() const { return severity == RuleSeverity::Hard; }
};

// Every rule that `settings` (network byte order) breaks: the hard ones
// first, then the soft ones, each group in the order of AddressRule. So the
// first problem is the one to show, and when it is soft no hard rule failed.
// `listed` is the current device list; the device with settings.mac itself
// is skipped, and an address of 0.0.0.0 (explicitly "no address") is no one's.
std::vector<AddressProblem> addressProblems(const NetConfigSettings& settings,
                                            std::span<const DeviceRecord> listed = {});

// True when the mask's one bits come first, without gaps (0.0.0.0 and
// 255.255.255.255 included); `mask` in network byte order.
bool isContiguousMask(std::uint32_t mask);

} // namespace quillmere
