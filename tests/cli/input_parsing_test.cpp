/*
 * Checks the message for a rejected dotted quad: the newline is the fourth character, so columns
 * count from one, and it prints as \x0A.
 */
#include "tools/cli/input_parsing.h"

#include <gtest/gtest.h>

#include "platform/ipv4.h"

namespace quillmere::cli {
namespace {

TEST(DescribeInputError, QuotesTheTextWithControlsEscaped)
{
    InputError error;
    ASSERT_FALSE(platform::networkOrderFromDottedQuad("1.2\n.3.4", &error));
    EXPECT_EQ(describeInputError("ADDRESS", "1.2\n.3.4", error),
              "ADDRESS \"1.2\\x0A.3.4\" column 4: expected '.', found a control character");
}

} // namespace
} // namespace quillmere::cli
