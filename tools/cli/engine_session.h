#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/socket.h"
#include "protocol/device_record.h"
#include "tools/cli/common_options.h"

namespace quillmere::cli {

// Puts the options' waits into the engine's timing() and their adapter into
// discoveryAdapter(), which the probe binds to as well.
void useNetworkOptions(const NetworkOptions& options);

// useNetworkOptions, then the protocol socket set up exactly as the worker
// does it (bound to the adapter when one was given), then one discovery
// cycle, whose repeats go on while `sought` has not answered: the devices
// that answered, sorted by address. None when the network could not be set
// up or failed during the discovery; the reason is on standard error by then.
std::optional<std::vector<DeviceRecord>> discoverOnce(const NetworkOptions& options,
                                                      const std::optional<MacAddress>& sought = std::nullopt);

// discoverOnce without the copy: the devices stay in the device table, for a
// listing that reads them there. False where discoverOnce gives none.
bool discoverIntoTable(const NetworkOptions& options, const std::optional<MacAddress>& sought = std::nullopt);

// What --verbose says when `socket`'s receive buffer is smaller than the
// engine asked for (a burst beyond it is lost without a trace); empty when
// the kernel granted it whole.
std::string receiveBufferNote(platform::Socket& socket);

// After discoverOnce: the table emptied, then one more cycle on the same socket.
std::optional<std::vector<DeviceRecord>> discoverAgain();

// After discoverOnce: the device with `mac` as a fresh discovery on the same
// socket finds it, repeating its request until it answered (or the repeats
// ran out); none when it did not answer (or the discovery failed).
std::optional<DeviceRecord> discoverDeviceAgain(const MacAddress& mac);

} // namespace quillmere::cli
