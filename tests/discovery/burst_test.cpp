#include <gtest/gtest.h>

#include "bench/burst.h"
#include "protocol/timing.h"
#include "tests/support/isolation.h"

namespace quillmere::test {
namespace {

TEST(Burst, NoneOfAThousandDevicesAnsweringAtOnceIsLost)
{
    requireIsolatedNetwork();
    timing() = Timing{};
    const auto figures = bench::measureBurst(1000);
    ASSERT_TRUE(figures);
    EXPECT_EQ(figures->stored, 1000u) << "kernel drops " << figures->kernelDrops << ", receive buffer "
                                      << figures->receiveBuffer << " bytes";
}

} // namespace
} // namespace quillmere::test
