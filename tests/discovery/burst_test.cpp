#include <optional>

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
        const auto delivered = devices - static_cast<std::size_t>(figures->kernelDrops);
        // A sanitizer build cannot keep up with a burst, so there only what
        // the kernel delivered must all reach the table.
        EXPECT_EQ(figures->stored, SanitizerSlowdown == 1 ? devices : delivered)
            << "kernel drops " << figures->kernelDrops << ", receive buffer " << figures->receiveBuffer << " bytes";
    }
}

} // namespace
} // namespace quillmere::test
