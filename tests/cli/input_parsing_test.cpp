#include "tools/cli/input_parsing.h"

#include <gtest/gtest.h>

#include "tools/cli/device_view.h"

namespace quillmere::cli {
namespace {

struct MacCase {
    const char* text;
    const char* parsed;     // macText form, or null for an error
    std::size_t column;     // of the error
    const char* reasonPart;
};

TEST(ParseMac, AcceptsTheUsualFormsAndNamesTheColumnOfAFault)
{
    const MacCase cases[] = {
        {"00:0A:1B:FF:80:7F", "00:0A:1B:FF:80:7F", 0, ""},
        {"00-0a-1b-ff-80-7f", "00:0A:1B:FF:80:7F", 0, ""},
        {"02:00:00:00:00:0G", nullptr, 17, "hexadecimal digit, found 'G'"},
        {"02:00:00:00:00", nullptr, 15, "after 5 of 6 pairs"},
        {"02:00:00:00:00:0", nullptr, 17, "middle of a pair"},
        {"02-00:00:00:00:01", nullptr, 6, "expected '-'"},
        {"020000000001", nullptr, 3, "expected ':' or '-'"},
        {"02:00:00:00:00:01:", nullptr, 18, "after the sixth pair"},
        {"", nullptr, 1, "middle of a pair"},
        {"2:00:00:00:00:01", nullptr, 2, "hexadecimal digit"},
        {"02:00:00:00:00:\xC3\xA9", nullptr, 16, "found a non-ASCII character"},
    };
    for (const MacCase& c : cases) {
        SCOPED_TRACE(c.text);
        InputError error;
        const auto mac = parseMac(c.text, error);
        if (c.parsed) {
            ASSERT_TRUE(mac.has_value()) << error.reason;
            EXPECT_EQ(macString(*mac), c.parsed);
        } else {
            ASSERT_FALSE(mac.has_value());
            EXPECT_EQ(error.column, c.column);
            EXPECT_NE(error.reason.find(c.reasonPart), std::string::npos) << error.reason;
        }
    }
}

struct AddressCase {
    const char* text;
    bool good;
    std::size_t column;
    const char* reasonPart;
};

TEST(ParseAddress, AcceptsOnlyFourDecimalFieldsAndNamesTheColumnOfAFault)
{
    const AddressCase cases[] = {
        {"127.0.5.20", true, 0, ""},
        {"0.0.0.0", true, 0, ""},
        {"255.255.255.255", true, 0, ""},
        {"300.1.2.3", false, 1, "300 is above 255"},
        {"1.2.3.256", false, 7, "256 is above 255"},
        {"1.2.3.99999999999999", false, 7, "above 255"},
        {"1.2.3", false, 6, "after 3 of 4 fields"},
        {"1.2.3.4.5", false, 8, "after the fourth field"},
        {"1..2.3", false, 3, "expected a digit, found '.'"},
        {"01.2.3.4", false, 1, "leading zero"},
        {" 1.2.3.4", false, 1, "expected a digit"},
        {"1.2.3.4 ", false, 8, "after the fourth field"},
        {"", false, 1, "expected a digit"},
        {"a.b.c.d", false, 1, "found 'a'"},
    };
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(c.text);
        InputError error;
        const auto address = parseAddress(c.text, error);
        ASSERT_EQ(address.has_value(), c.good) << error.reason;
        if (c.good) {
            EXPECT_EQ(addressString(*address), c.text);
        } else {
            EXPECT_EQ(error.column, c.column);
            EXPECT_NE(error.reason.find(c.reasonPart), std::string::npos) << error.reason;
        }
    }
}

TEST(DescribeInputError, QuotesTheTextWithControlsEscaped)
{
    InputError error;
    ASSERT_FALSE(parseAddress("1.2\n.3.4", error));
    EXPECT_EQ(describeInputError("ADDRESS", "1.2\n.3.4", error),
              "ADDRESS \"1.2\\x0A.3.4\" column 4: expected '.', found a control character");
}

} // namespace
} // namespace quillmere::cli
