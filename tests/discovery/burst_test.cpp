#include <algorithm>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/burst.h"
#include "tests/support/engine_state.h"
#include "tests/support/isolation.h"
#include "tests/support/sanitizer_slowdown.h"

namespace quillmere::test {
namespace {

// Every reply of a burst reaches the table: with the buffer the engine asks
// for, and with the one an ordinary user gets on a stock kernel
// (net.core.rmem_max 212,992, which the kernel reports as 425,984 bytes).
// The test runs ahead of other processes, so that a loaded machine's
// scheduling does not pass for the engine's loss.
TEST(Burst, NoReplyOfABurstIsLost)
{
    requireIsolatedNetwork();
    ASSERT_TRUE(runAheadOfOrdinaryProcesses()) << "the burst test needs root, as every network test does";
    resetEngineState();
    struct Case {
        int devices;
        std::optional<int> rmemMax;
    };
    for (const Case& burst : {Case{1000, std::nullopt}, Case{5000, 212992}}) {
        const auto figures = measureBurst(burst.devices, burst.rmemMax);
        ASSERT_TRUE(figures);
        const auto devices = static_cast<std::size_t>(burst.devices);
        // The request is repeated, so the kernel may drop replies to every
        // repeat: a device is missing only if all its replies were dropped.
        const auto dropped = std::min(devices, static_cast<std::size_t>(figures->kernelDrops));
        const std::string why = "kernel drops " + std::to_string(figures->kernelDrops) + ", receive buffer "
                                + std::to_string(figures->receiveBuffer) + " bytes";
        EXPECT_LE(figures->stored, devices) << why;
        // A sanitizer build cannot keep up with a burst, so there only what
        // the kernel delivered must all reach the table.
        if (SanitizerSlowdown == 1) {
            EXPECT_EQ(figures->stored, devices) << why;
        } else {
            EXPECT_GE(figures->stored, devices - dropped) << why;
        }
    }
}

} // namespace
} // namespace quillmere::test
