#include "tools/cli/input_parsing.h"

#include <gtest/gtest.h>

#include "platform/ipv4.h"

namespace quillmere::cli {
namespace {

TEST(ParseAddressWithPrefix, GivesTheMaskOfACidrPrefix)
{
    struct Case {
        const char* text;
        const char* address; // null: an error at `column`
        const char* mask;    // null: no mask given
        std::size_t column;
    };
    const Case cases[] = {
        {"10.0.0.5", "10.0.0.5", nullptr, 0},         {"10.0.0.5/24", "10.0.0.5", "255.255.255.0", 0},
        {"10.0.0.5/0", "10.0.0.5", "0.0.0.0", 0},     {"10.0.0.5/32", "10.0.0.5", "255.255.255.255", 0},
        {"10.0.0.5/9", "10.0.0.5", "255.128.0.0", 0}, {"10.0.0.5/33", nullptr, nullptr, 10},
        {"10.0.0.5/", nullptr, nullptr, 10},          {"10.0.0.5/08", nullptr, nullptr, 10},
        {"10.0.0.5/2x", nullptr, nullptr, 10},        {"10.0.0/24", nullptr, nullptr, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        InputError error;
        const auto parsed = parseAddressWithPrefix(c.text, error);
        ASSERT_EQ(parsed.has_value(), c.address != nullptr) << error.reason;
        if (!parsed) {
            EXPECT_EQ(error.column, c.column) << error.reason;
            continue;
        }
        EXPECT_EQ(platform::dottedQuadFromNetworkOrder(parsed->address), c.address);
        ASSERT_EQ(parsed->mask.has_value(), c.mask != nullptr);
        if (c.mask) {
            EXPECT_EQ(platform::dottedQuadFromNetworkOrder(*parsed->mask), c.mask);
        }
    }
}

TEST(DescribeInputError, QuotesTheTextWithControlsEscaped)
{
    InputError error;
    ASSERT_FALSE(platform::networkOrderFromDottedQuad("1.2\n.3.4", &error));
    EXPECT_EQ(describeInputError("ADDRESS", "1.2\n.3.4", error),
              "ADDRESS \"1.2\\x0A.3.4\" column 4: expected '.', found a control character");
}

} // namespace
} // namespace quillmere::cli
