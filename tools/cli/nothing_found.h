#pragma once

#include <string>
#include <vector>

#include "protocol/device_record.h"
#include "tools/cli/common_options.h"

namespace quillmere::cli {

// After a discovery that nothing answered: the hint on standard error, on a
// terminal or with --verbose (a script that does not ask gets none).
// `withRoute` false leaves out where the request went, said already.
void explainNothingFound(const NetworkOptions& options, bool withRoute = true);

// "no device with the MAC address ... answered the discovery"; when no
// device at all answered (`answered` empty), with where the request went,
// since the cause is then this host's (a cable out) rather than the device.
std::string notFoundText(const MacAddress& mac, const std::vector<DeviceRecord>& answered);

// After notFoundText's message: the rest of the hint, when nothing answered.
void adviseNotFound(const std::vector<DeviceRecord>& answered, const NetworkOptions& options);

} // namespace quillmere::cli
