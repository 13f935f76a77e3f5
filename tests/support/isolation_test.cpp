#include <cstdlib>

#include <gtest/gtest.h>

#include "tests/support/isolation.h"

namespace quillmere::test {
namespace {

// Run inside the wrapper's namespace; each death test changes what the guard
// sees in its own child process only.
TEST(RequireIsolatedNetwork, PassesInsideTheWrappersNamespace)
{
    requireIsolatedNetwork();
}

TEST(RequireIsolatedNetworkDeathTest, RefusesWithoutTheWrapper)
{
    EXPECT_EXIT(
        {
            unsetenv("QUILLMERE_NETNS_ID");
            requireIsolatedNetwork();
        },
        ::testing::ExitedWithCode(EXIT_FAILURE), "refusing to run: .*run-isolated");
}

TEST(RequireIsolatedNetworkDeathTest, RefusesInAnotherNamespaceThanTheWrappers)
{
    EXPECT_EXIT(
        {
            setenv("QUILLMERE_NETNS_ID", "net:[1]", 1);
            requireIsolatedNetwork();
        },
        ::testing::ExitedWithCode(EXIT_FAILURE), "not in the namespace run-isolated made");
}

} // namespace
} // namespace quillmere::test
