// The real quillmere-cli on hosts that look like the field.
#include <string>

#include <gtest/gtest.h>

#include "tests/cli/cli_runner.h"
#include "tests/field/field_hosts.h"
#include "tests/support/isolation.h"

namespace quillmere::test {
namespace {

TEST(CliOnFieldHost, DiscoverFindsTheDeviceOrSaysWhyNot)
{
    requireIsolatedNetwork();
    const FieldHost& field = thisFieldHost();
    const std::string listed = fieldDevice() + "  ";

    const CliRun verbose = runCli({"discover", "--verbose", "--quiet-wait", "300"});
    EXPECT_EQ(verbose.exitCode, field.failureText ? 6 : 0) << verbose.err;
    EXPECT_EQ(contains(verbose.out, listed), field.deviceFound) << verbose.out;
    if (field.hintText) {
        EXPECT_TRUE(contains(verbose.err, field.hintText)) << verbose.err;
    }
    if (field.deviceFound) {
        // Only what it did: which adapter, what went out, what came back, how long.
        EXPECT_TRUE(contains(verbose.err, "to 224.0.5.128 port 2362 through ")) << verbose.err;
        EXPECT_TRUE(contains(verbose.err, "through " + fieldAddress())) << verbose.err;
        EXPECT_TRUE(contains(verbose.err, "; 1 reply stored of ")) << verbose.err;
    }

    // A script that does not ask gets no hint; a failed send it always hears of.
    const CliRun quiet = runCli({"discover", "--json", "--quiet-wait", "300"});
    EXPECT_EQ(quiet.exitCode, verbose.exitCode) << quiet.err;
    EXPECT_EQ(contains(quiet.err, FirewallHintText), false) << quiet.err;
    EXPECT_EQ(contains(quiet.err, Unreachable), field.failureText != nullptr) << quiet.err;
}

} // namespace
} // namespace quillmere::test
