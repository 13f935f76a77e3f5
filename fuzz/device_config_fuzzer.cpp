// Feeds arbitrary text to the simulator's device-file reader: it must give
// devices or a reason, never throw, and never let a value out of its range.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "tools/devsim/device_config.h"

namespace {

using namespace quillmere;
using fuzz::require;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An uncaught exception ends the fuzzer as a crash.
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto devices = devsim::devicesFromJson(text, error);
    require(devices.has_value() == error.empty());
    if (!devices)
        return 0;
    for (const devsim::SimDevice& device : *devices) {
        require(device.productCode >= 0 && device.productCode <= 255);
        require(device.auxCode >= 0 && device.auxCode <= 255);
        require(device.replyDelayMs >= 0 && device.replyDelayMs <= 3600000);
    }
    return 0;
}
