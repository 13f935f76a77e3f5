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
        {"000A1B001001", "00:0A:1B:00:10:01", 0, ""},
        {"000a.1b00.1001", "00:0A:1B:00:10:01", 0, ""},
        {"000A1B00100", nullptr, 12, "after 11 of 12 digits"},
        {"000A1B0010011", nullptr, 13, "after the MAC's last digit"},
        {"000A1B00100G", nullptr, 12, "found 'G'"},
        {"000a.1b00-1001", nullptr, 10, "expected '.'"},
        {"000a.1b00.100", nullptr, 14, "middle of a group"},
        {"000a.1b0.1001", nullptr, 9, "found '.'"},
        {"02:00:00:00:00:01:", nullptr, 18, "after the MAC's last digit"},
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

TEST(ParseAddressWithPrefix, GivesTheMaskOfACidrPrefix)
{
    struct Case {
        const char* text;
        const char* address;  // null: an error at `column`
        const char* mask;     // null: no mask given
        std::size_t column;
    };
    const Case cases[] = {
        {"10.0.0.5", "10.0.0.5", nullptr, 0},
        {"10.0.0.5/24", "10.0.0.5", "255.255.255.0", 0},
        {"10.0.0.5/0", "10.0.0.5", "0.0.0.0", 0},
        {"10.0.0.5/32", "10.0.0.5", "255.255.255.255", 0},
        {"10.0.0.5/9", "10.0.0.5", "255.128.0.0", 0},
        {"10.0.0.5/33", nullptr, nullptr, 10},
        {"10.0.0.5/", nullptr, nullptr, 10},
        {"10.0.0.5/08", nullptr, nullptr, 10},
        {"10.0.0.5/2x", nullptr, nullptr, 10},
        {"10.0.0/24", nullptr, nullptr, 7},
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
        EXPECT_EQ(addressString(parsed->address), c.address);
        ASSERT_EQ(parsed->mask.has_value(), c.mask != nullptr);
        if (c.mask) {
            EXPECT_EQ(addressString(*parsed->mask), c.mask);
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
