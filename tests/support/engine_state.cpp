/*
 * Puts the engine's shared state back to a known start between tests, and offers short time limits
 * and a look at the table's names.
 */
#include "tests/support/engine_state.h"

#include <mutex>

#include "discovery/device_table.h"
#include "discovery/local_adapters.h"
#include "discovery/worker.h"
#include "platform/socket_seam.h"
#include "protocol/channel.h"

namespace quillmere::test {

void resetEngineState(const Timing& limits)
{
    if (!(timing() == limits))
        timing() = limits;
    platform::seam::clearFailures();
    setDiscoveryAdapter(0);
    forgetLastCycle();
    replaceProtocolDatagrams(nullptr);
    {
        std::lock_guard lock(tableLock());
        protocolSocket().close();
    }
    // Leaves the wake event signalled (once, however often it was before).
    deviceTable().clearAndRediscover();
}

Timing quickTiming()
{
    using std::chrono::milliseconds;
    // Limits not set below keep the defaults of Timing.
    Timing limits;
    limits.quietWait = milliseconds(100);
    limits.replyWait = milliseconds(300);
    limits.probeLimit = milliseconds(300);
    limits.probeRetryPause = milliseconds(20);
    limits.settleAfterChange = milliseconds(10);
    limits.hostCheckLimit = milliseconds(100);
    return limits;
}

std::vector<std::string> tableNames()
{
    // Each name is copied into a string of its own, so the result stays valid when the table
    // changes later.
    std::vector<std::string> names;
    deviceTable().forEachDevice([&](const DeviceView& device) { names.emplace_back(device.name); });
    return names;
}

} // namespace quillmere::test
