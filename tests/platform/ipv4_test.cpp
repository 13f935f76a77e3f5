/*
 * Checks the conversions between address texts and 32-bit addresses in network and host order,
 * with and without a prefix length. Tables drive the parsers; for a refused text they give the
 * column and part of the reason that must come back in the TextFault. Accepted texts are compared
 * as raw bytes or turned back into text. One test uses fixed numbers, so that the parsers and
 * formatters cannot agree on a wrong byte order.
 */
#include "platform/ipv4.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include <gtest/gtest.h>

namespace quillmere::platform {
namespace {

struct ParseCase {
    std::string_view text;
    std::array<std::uint8_t, 4> bytes; // wire order, when accepted
    std::size_t column;                // 0: accepted; else where the fault is
    // Matched as a substring, so a case can name just the part of the message that matters to it.
    const char* reasonPart;
};

// Strict: four decimal fields 0..255, nothing around them. A leading zero is
// refused because the classic parsers read "010" as octal eight; guessing
// either way would give a device a wrong address without a word.
constexpr ParseCase ParseCases[] = {
    {"192.168.1.10", {192, 168, 1, 10}, 0, ""},
    {"0.0.0.0", {0, 0, 0, 0}, 0, ""},
    {"255.255.255.255", {255, 255, 255, 255}, 0, ""},
    {"127.0.5.10", {127, 0, 5, 10}, 0, ""},
    {"10.0.0.0", {10, 0, 0, 0}, 0, ""},
    {"300.1.2.3", {}, 1, "300 is above 255"},
    {"256.1.2.3", {}, 1, "256 is above 255"},
    {"1.2.3.256", {}, 7, "256 is above 255"},
    {"1.2.3.99999999999999", {}, 7, "above 255"},
    {"1.2.3", {}, 6, "the address ends after 3 of 4 fields"},
    {"1.2.3.4.5", {}, 8, "unexpected '.' after the fourth field"},
    {" 1.2.3.4", {}, 1, "expected a digit, found ' '"},
    {"1.2.3.4 ", {}, 8, "after the fourth field"},
    {"1.2.3.4\n", {}, 8, "unexpected a control character"},
    {"01.2.3.4", {}, 1, "a field with a leading zero is ambiguous"},
    {"1.2.3.010", {}, 7, "leading zero"},
    {"00.1.2.3", {}, 1, "leading zero"},
    {"0001.2.3.4", {}, 1, "leading zero"},
    {"1..3.4", {}, 3, "expected a digit, found '.'"},
    {".1.2.3", {}, 1, "expected a digit"},
    {"1.2.3.", {}, 7, "expected a digit"},
    {"", {}, 1, "expected a digit"},
    {"1.2.3.-4", {}, 7, "found '-'"},
    {"+1.2.3.4", {}, 1, "found '+'"},
    {"0x1.2.3.4", {}, 2, "expected '.', found 'x'"},
    {"1.2.3.4a", {}, 8, "after the fourth field"},
    {"1,2,3,4", {}, 2, "expected '.', found ','"},
    {"16909060", {}, 1, "above 255"},
    {"1.2.3.4/24", {}, 8, "unexpected '/'"},
    {"a.b.c.d", {}, 1, "found 'a'"},
    {"1.2.3.\xC3\xA9", {}, 7, "found a non-ASCII character"},
    {{"1.2.3.4\0"
      "5",
      9},
     {},
     8,
     "a control character"}, // never cut short at a NUL
};

TEST(DottedQuad, ParsesOnlyFourPlainDecimalFieldsAndNamesTheColumnOfAFault)
{
    for (const auto& c : ParseCases) {
        SCOPED_TRACE(c.text);
        TextFault fault;
        const auto address = networkOrderFromDottedQuad(c.text, &fault);
        // Stops the test on a mismatch, since the branches below read either the address or the
        // fault.
        ASSERT_EQ(address.has_value(), c.column == 0) << fault.reason;
        if (address) {
            std::array<std::uint8_t, 4> bytes{};
            std::memcpy(bytes.data(), &*address, 4);
            EXPECT_EQ(bytes, c.bytes);
            // The host-order parser must agree with the network-order one on the same text.
            EXPECT_EQ(hostOrderFromDottedQuad(c.text), toHostOrder(*address));
        } else {
            EXPECT_EQ(fault.column, c.column);
            EXPECT_NE(fault.reason.find(c.reasonPart), std::string::npos) << fault.reason;
            // The fault argument may be left out; the refusal itself stays the same.
            EXPECT_EQ(hostOrderFromDottedQuad(c.text), std::nullopt);
        }
    }
}

TEST(DottedQuad, FormatsAndParsesBackTheSameAddress)
{
    for (const char* text : {"0.0.0.0", "255.255.255.255", "192.168.1.10", "10.50.0.2", "1.22.133.4"}) {
        SCOPED_TRACE(text);
        const auto networkOrder = networkOrderFromDottedQuad(text);
        ASSERT_TRUE(networkOrder.has_value());
        EXPECT_EQ(dottedQuadFromNetworkOrder(*networkOrder), text);
        EXPECT_EQ(dottedQuadFromHostOrder(toHostOrder(*networkOrder)), text);
    }
}

// The bytes of 0xC0A8010A are C0 = 192, A8 = 168, 01 = 1 and 0A = 10. As a host-order number it is
// the same on every machine, while the value of wire depends on the machine's endianness, so wire
// is built by copying bytes.
TEST(DottedQuad, EachNameKeepsItsByteOrder)
{
    const std::array<std::uint8_t, 4> bytes = {192, 168, 1, 10};
    std::uint32_t wire = 0;
    std::memcpy(&wire, bytes.data(), 4);
    EXPECT_EQ(dottedQuadFromNetworkOrder(wire), "192.168.1.10");
    EXPECT_EQ(dottedQuadFromHostOrder(0xC0A8010A), "192.168.1.10");
    EXPECT_EQ(toHostOrder(wire), 0xC0A8010Au);
    EXPECT_EQ(toNetworkOrder(0xC0A8010A), wire);
    EXPECT_EQ(hostOrderFromDottedQuad("192.168.1.10"), 0xC0A8010Au);
}

// The same text gives the same address in every program: the command line's
// arguments and plans, and a paste into either window's address control.
TEST(AddressWithPrefix, GivesTheMaskOfAPrefixLengthAndKeepsTheDottedQuadRules)
{
    struct Case {
        std::string_view text;
        const char* address; // null: refused at `column`
        const char* mask;    // null: no mask given
        std::size_t column;
        const char* reasonPart;
    };
    const Case cases[] = {
        {"10.0.0.5", "10.0.0.5", nullptr, 0, ""},
        {"10.0.0.5/24", "10.0.0.5", "255.255.255.0", 0, ""},
        {"10.0.0.5/0", "10.0.0.5", "0.0.0.0", 0, ""},
        {"10.0.0.5/32", "10.0.0.5", "255.255.255.255", 0, ""},
        {"10.0.0.5/9", "10.0.0.5", "255.128.0.0", 0, ""},
        {"10.0.0.5/33", nullptr, nullptr, 10, "the prefix length 33 is above 32"},
        {"10.0.0.5/99", nullptr, nullptr, 10, "above 32"},
        {"10.0.0.5/", nullptr, nullptr, 10, "expected the prefix length 0 to 32"},
        {"10.0.0.5/08", nullptr, nullptr, 10, "leading zero"},
        {"10.0.0.5/2x", nullptr, nullptr, 10, "expected the prefix length"},
        {"10.0.0.5/123", nullptr, nullptr, 10, "expected the prefix length"},
        {"10.0.0.5/24/8", nullptr, nullptr, 10, "expected the prefix length"},
        {"10.0.0.5/ 24", nullptr, nullptr, 10, "expected the prefix length"},
        {"10.0.0.010/24", nullptr, nullptr, 8, "010 is 8 to some programs"},
        {"10.0.0/24", nullptr, nullptr, 7, "the address ends after 3 of 4 fields"},
        {"/24", nullptr, nullptr, 1, "expected a digit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TextFault fault;
        const auto parsed = addressWithPrefixFromText(c.text, &fault);
        ASSERT_EQ(parsed.has_value(), c.address != nullptr) << fault.reason;
        if (!parsed) {
            EXPECT_EQ(fault.column, c.column) << fault.reason;
            EXPECT_NE(fault.reason.find(c.reasonPart), std::string::npos) << fault.reason;
            continue;
        }
        EXPECT_EQ(dottedQuadFromNetworkOrder(parsed->address), c.address);
        // No prefix and /0 are different results: the first gives no mask, the second the mask
        // 0.0.0.0.
        ASSERT_EQ(parsed->mask.has_value(), c.mask != nullptr);
        if (c.mask) {
            EXPECT_EQ(dottedQuadFromNetworkOrder(*parsed->mask), c.mask);
        }
    }
}

} // namespace
} // namespace quillmere::platform
