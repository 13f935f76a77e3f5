#pragma once

#include <cstdint>
#include <string>

#include "platform/ipv4.h"
#include "tools/devsim/simulator.h"

// The simulated devices that address-range tests give addresses to.

namespace quillmere::test {

// A dotted quad the test wrote itself, in network byte order.
inline std::uint32_t address(const char* dotted)
{
    return platform::networkOrderFromDottedQuad(dotted).value();
}

// Device `index`: MAC 02:00:00:00:A0:<index>, named "Device <index>".
inline devsim::SimDevice rangeDevice(std::uint8_t index, const char* ip, const char* mask)
{
    devsim::SimDevice device;
    device.mac = {0x02, 0, 0, 0, 0xA0, index};
    device.ipAddress = address(ip);
    device.subnetMask = address(mask);
    device.name = "Device " + std::to_string(index);
    return device;
}

} // namespace quillmere::test
