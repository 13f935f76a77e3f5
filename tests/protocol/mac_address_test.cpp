/*
 * Checks MAC address text in both directions: bytes against the text written for them, and input
 * text against either the address read or the place and wording of the error. Parsed addresses are
 * compared through macText, so the second test leans on the form the first one fixes. Rows of the
 * parse table run under a trace of their input, which tells them apart in a failure.
 */
#include "protocol/mac_address.h"

#include <gtest/gtest.h>

namespace quillmere {
namespace {

TEST(MacText, IsSixUpperCaseHexPairsJoinedByColons)
{
    const std::pair<MacAddress, const char*> cases[] = {
        {{0x00, 0x0A, 0x1B, 0xFF, 0x80, 0x7F}, "00:0A:1B:FF:80:7F"},
        {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, "00:00:00:00:00:00"},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "FF:FF:FF:FF:FF:FF"},
    };
    for (const auto& [mac, text] : cases)
        EXPECT_EQ(macText(mac), text);
}

struct MacCase {
    const char* text;
    const char* parsed; // macText form, or null for an error
    // Counted from 1. Text that ends too early is reported one past its end: the 14 characters of
    // "02:00:00:00:00" give 15.
    std::size_t column; // of the error
    const char* reasonPart;
};

TEST(ParseMac, AcceptsTheUsualFormsAndNamesTheColumnOfAFault)
{
    // The first separator binds the later ones: after "02-" a ':' is refused at column 6.
    const MacCase cases[] = {
        {"00:0A:1B:FF:80:7F", "00:0A:1B:FF:80:7F", 0, ""},
        {"00-0a-1b-ff-80-7f", "00:0A:1B:FF:80:7F", 0, ""},
        {"02:00:00:00:00:0G", nullptr, 17, "hexadecimal digit, found 'G'"},
        {"02:00:00:00:00", nullptr, 15, "after 5 of 6 pairs"},
        {"02:00:00:00:00:0", nullptr, 17, "middle of a pair"},
        {"02-00:00:00:00:01", nullptr, 6, "expected '-'"},
        {"02;00:00:00:00:01", nullptr, 3, "expected ':' or '-', found ';'"},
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
        {"02:00:00:00:00:0\x1B", nullptr, 17, "found a control character"},
    };
    for (const MacCase& c : cases) {
        SCOPED_TRACE(c.text);
        platform::TextFault fault;
        const auto mac = parseMac(c.text, &fault);
        if (c.parsed) {
            // Fatal because the next line dereferences mac; the remaining rows are then not run.
            ASSERT_TRUE(mac.has_value()) << fault.reason;
            EXPECT_EQ(macText(*mac), c.parsed);
        } else {
            ASSERT_FALSE(mac.has_value());
            EXPECT_EQ(fault.column, c.column);
            EXPECT_NE(fault.reason.find(c.reasonPart), std::string::npos) << fault.reason;
        }
    }
}

} // namespace
} // namespace quillmere
