#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/devsim/simulator.h"

namespace quillmere::devsim {

// Devices from a JSON array of objects (keys as in SimDevice; addresses as
// dotted quads, MACs as "02:00:00:00:00:01", raw bytes as hex). Absent keys
// keep SimDevice's defaults, except an absent "mac", which becomes
// 02:00:00:HH:MM:LL from the device's place in the array (from 1). None, with
// the reason in `error`, for anything it does not understand.
std::optional<std::vector<SimDevice>> devicesFromJson(std::string_view text, std::string& error);

// The most devices generatedDevices makes: what HH:MM:LL can number, far
// beyond the largest network, so that benchmarks can go past it.
inline constexpr int MostGeneratedDevices = 0xFFFFFF;

// `count` devices: MACs 02:00:00:HH:MM:LL (HH:MM:LL the index from 1),
// consecutive addresses from `firstAddress` (network byte order), mask
// 255.0.0.0, gateway 0.0.0.0, names "Device 1".., product codes 1..16 in turn.
std::optional<std::vector<SimDevice>> generatedDevices(int count, std::uint32_t firstAddress, std::string& error);

// The generated MAC for the device at `index` (from 1).
MacAddress generatedMac(int index);

} // namespace quillmere::devsim
