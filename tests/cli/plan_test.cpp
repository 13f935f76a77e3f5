/*
 * Tests the two stages a plan of address changes goes through. parsePlan turns the text into lines
 * and errors, each with its place in the file, and goes on past a bad line so that one run reports
 * them all. checkPlan then compares the good lines with the discovered devices and with each
 * other, in file order, because an earlier line can free an address for a later one. Each problem
 * says whether its line is to be skipped.
 */
#include "platform/ipv4.h"
#include "protocol/mac_address.h"
#include "tools/cli/plan.h"
#include "tools/cli/plan_check.h"

#include <algorithm>
#include <span>

#include <gtest/gtest.h>

#include "tests/support/device_record_builder.h"
#include "tools/cli/input_parsing.h"

namespace quillmere::cli {
namespace {

// Gives the address in network order, as the plan lines hold it. value() throws on a malformed
// text, so a typing error in a test fails that test instead of passing as address zero.
std::uint32_t ip(const char* text)
{
    InputError error;
    return platform::networkOrderFromDottedQuad(text, &error).value();
}

MacAddress mac(const char* text)
{
    InputError error;
    return parseMac(text, &error).value();
}

TEST(ParsePlan, SkipsHeaderBlankAndCommentLinesAndKeepsFileLineNumbers)
{
    // Covers what spreadsheets and editors leave behind: a UTF-8 byte-order mark before the
    // header, CRLF endings, spaces around fields, dashes in a MAC and a last line without a
    // newline.
    const Plan plan = parsePlan("\xEF\xBB\xBFMAC Address,IP,Mask,Gateway\r\n"
                                "\r\n"
                                "# lobby\n"
                                " 02:00:00:00:00:01 , 127.0.5.20,255.0.0.0 ,0.0.0.0\r\n"
                                "02-00-00-00-00-02,10.1.2.3,255.255.255.0,10.1.2.1");
    ASSERT_TRUE(plan.errors.empty()) << plan.errors[0].message;
    ASSERT_EQ(plan.lines.size(), 2u);
    EXPECT_EQ(plan.lines[0].line, 4);
    EXPECT_EQ(plan.lines[0].mac, mac("02:00:00:00:00:01"));
    EXPECT_EQ(plan.lines[0].ipAddress, ip("127.0.5.20"));
    EXPECT_EQ(plan.lines[0].subnetMask, ip("255.0.0.0"));
    EXPECT_EQ(plan.lines[0].gateway, 0u);
    EXPECT_EQ(plan.lines[1].line, 5);
    EXPECT_EQ(plan.lines[1].gateway, ip("10.1.2.1"));
}

// Line and column count from one; part need only occur somewhere in the message.
struct ExpectedError {
    int line;
    std::size_t column;
    const char* part;
};

void expectErrors(const Plan& plan, std::span<const ExpectedError> expected)
{
    // The sizes must agree before the loop indexes both lists. A failed ASSERT leaves only this
    // helper, so the calling test goes on after it.
    ASSERT_EQ(plan.errors.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(plan.errors[i].message);
        EXPECT_EQ(plan.errors[i].line, expected[i].line);
        EXPECT_EQ(plan.errors[i].column, expected[i].column);
        EXPECT_NE(plan.errors[i].message.find(expected[i].part), std::string::npos);
    }
}

TEST(ParsePlan, TakesTheMaskFromAnAddressInCidrForm)
{
    const Plan plan = parsePlan("02:00:00:00:00:01,10.1.2.3/24,,10.1.2.1\n"
                                "02:00:00:00:00:02,10.1.2.4/16,10.1.0.1\n"
                                "02:00:00:00:00:03,10.1.2.5/24,255.255.255.0,10.1.2.1\n"
                                "02:00:00:00:00:04,10.1.2.6,,10.1.2.1\n"
                                "02:00:00:00:00:05,10.1.2.7/40,,10.1.2.1\n");
    ASSERT_EQ(plan.lines.size(), 2u);
    EXPECT_EQ(plan.lines[0].subnetMask, ip("255.255.255.0"));
    EXPECT_EQ(plan.lines[0].gateway, ip("10.1.2.1"));
    EXPECT_EQ(plan.lines[1].ipAddress, ip("10.1.2.4"));
    EXPECT_EQ(plan.lines[1].subnetMask, ip("255.255.0.0"));
    EXPECT_EQ(plan.lines[1].gateway, ip("10.1.0.1"));
    const ExpectedError expected[] = {
        {3, 31, "mask \"255.255.255.0\": the address gives the mask already"},
        {4, 28, "mask \"\": expected a digit"},
        {5, 28, "prefix length 40 is above 32"},
    };
    expectErrors(plan, expected);
}

TEST(ParsePlan, NamesEveryBadLineWithItsColumn)
{
    const Plan plan = parsePlan("02:00:00:00:00:01,127.0.5.20,255.0.0.0,0.0.0.0\n"
                                "mac,ip,mask,gateway\n" // a header only at the top
                                "02:00:00:00:00:02,300.1.2.3,255.0.0.0,0.0.0.0\n"
                                "02:00:00:00:00:03,127.0.5.22,255.0.0.0\n"
                                "02:00:00:00:0G:04,127.0.5.23,255.0.0.0,0.0.0.0\n"
                                "02:00:00:00:00:05,127.0.5.24,255.0.0.0,0.0.0.0,extra\n"
                                "02:00:00:00:00:06,127.0.5.25,255.0.0.0,0.0.0.0,yes,extra\n"
                                "02:00:00:00:00:07,127.0.5.26,255.0.0.0,0.0.0.0,YES\n"
                                "02:00:00:00:00:08,127.0.5.27,255.0.0.0,0.0.0.0,no\n");
    ASSERT_EQ(plan.lines.size(), 3u);
    EXPECT_EQ(plan.lines[0].probe, std::nullopt);
    EXPECT_EQ(plan.lines[1].probe, true);
    EXPECT_EQ(plan.lines[2].probe, false);
    const ExpectedError expected[] = {
        {2, 1, "MAC \"mac\""},
        {3, 19, "address \"300.1.2.3\": 300 is above 255"},
        {4, 39, "expected 4 fields"},
        {5, 14, "hexadecimal digit, found 'G'"},
        {6, 48, "probe \"extra\": expected yes, no or nothing"},
        {7, 51, "found 6"},
    };
    expectErrors(plan, expected);
}

// UTF-16 of an ASCII text, in either byte order, with or without its byte-order mark.
std::string utf16(std::string_view ascii, bool littleEndian, bool mark)
{
    std::string text = mark ? (littleEndian ? "\xFF\xFE" : "\xFE\xFF") : "";
    // Each character becomes two bytes, one of them zero. The braces build a string of exactly two
    // characters; a plain literal would end at the zero byte.
    for (const char c : ascii)
        text += littleEndian ? std::string{c, '\0'} : std::string{'\0', c};
    return text;
}

TEST(ParsePlan, SaysThatAPlanIsUtf16InsteadOfParsingIt)
{
    const std::string_view ascii = "mac,ip,mask,gateway\r\n02:00:00:00:00:01,127.0.5.20,255.0.0.0,0.0.0.0\r\n";
    struct Case {
        bool littleEndian;
        bool mark;
        const char* part;
    };
    // Without the mark only the position of the zero bytes tells the order: the first letter is 6D
    // 00 in little-endian and 00 6D in big-endian.
    const Case cases[] = {
        {true, true, "saved as UTF-16 (little-endian)"},
        {true, false, "saved as UTF-16 (little-endian)"},
        {false, true, "saved as UTF-16 (big-endian)"},
        {false, false, "saved as UTF-16 (big-endian)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part + std::string(c.mark ? " with its mark" : ""));
        const Plan plan = parsePlan(utf16(ascii, c.littleEndian, c.mark));
        EXPECT_TRUE(plan.lines.empty());
        // One error at the very start stands for the whole text, instead of one for every
        // unreadable line.
        const ExpectedError expected[] = {{1, 1, c.part}};
        expectErrors(plan, expected);
    }
}

// Builds a parsed line directly, so checkPlan is tested apart from parsePlan. The number is the
// file line that messages refer to; probe stays unset.
PlanLine line(int number, const char* macText, const char* address, const char* mask, const char* gateway)
{
    return {number, mac(macText), ip(address), ip(mask), ip(gateway), std::nullopt};
}

TEST(CheckPlan, FindsEachKindOfProblemOnTheLineThatHasIt)
{
    const std::vector<DeviceRecord> discovered = {
        test::deviceRecord(mac("02:00:00:00:00:01")).ip("127.0.5.10").name("One"),
        test::deviceRecord(mac("02:00:00:00:00:02")).ip("127.0.5.11").name("Two"),
        test::deviceRecord(mac("02:00:00:00:00:03")).ip("127.0.5.12").name("Three"),
        test::deviceRecord(mac("02:00:00:00:00:04")).ip("127.0.5.13").name("Four"),
    };
    const std::vector<PlanLine> plan = {
        line(2, "02:00:00:00:00:01", "127.0.5.20", "255.0.0.0", "0.0.0.0"),          // fine
        line(3, "02:00:00:00:00:09", "127.0.5.21", "255.0.0.0", "0.0.0.0"),          // not found
        line(4, "02:00:00:00:00:02", "127.0.5.20", "255.0.0.0", "0.0.0.0"),          // address of line 2
        line(5, "02:00:00:00:00:01", "127.0.5.30", "255.0.0.0", "0.0.0.0"),          // MAC of line 2
        line(6, "02:00:00:00:00:03", "127.0.5.13", "255.0.0.0", "127.0.0.1"),        // Four's address, still
        line(7, "02:00:00:00:00:04", "192.168.1.5", "255.255.255.0", "192.168.2.1"), // gateway elsewhere
        line(8, "02:00:00:00:00:0A", "0.0.0.0", "0.0.0.0", "0.0.0.0"),               // no address twice:
        line(9, "02:00:00:00:00:0B", "0.0.0.0", "0.0.0.0", "0.0.0.0"),               //   no clash
    };
    const auto problems = checkPlan(plan, discovered);
    struct Expected {
        int line;
        PlanProblem::Kind kind;
        const char* part;
    };
    const Expected expected[] = {
        {3, PlanProblem::NotFound, "02:00:00:00:00:09 did not answer"},
        {4, PlanProblem::DuplicateAddress, "127.0.5.20 is also given on line 2"},
        {5, PlanProblem::DuplicateMac, "02:00:00:00:00:01 is also on line 2"},
        {6, PlanProblem::AddressInUse, "127.0.5.13 is already used by 02:00:00:00:00:04 (Four); line 7 moves it"},
        {7, PlanProblem::GatewayOutsideSubnet, "gateway 192.168.2.1 is outside the subnet 192.168.1.0"},
        {8, PlanProblem::NotFound, "02:00:00:00:00:0A did not answer"},
        {9, PlanProblem::NotFound, "02:00:00:00:00:0B did not answer"},
    };
    ASSERT_EQ(problems.size(), std::size(expected)) << problems[0].message;
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(problems[i].message);
        EXPECT_EQ(problems[i].line, expected[i].line);
        EXPECT_EQ(problems[i].kind, expected[i].kind);
        EXPECT_NE(problems[i].message.find(expected[i].part), std::string::npos);
    }
    EXPECT_TRUE(problems[1].skipsLine());
    EXPECT_TRUE(problems[2].skipsLine());
    EXPECT_TRUE(problems[3].skipsLine());
    EXPECT_FALSE(problems[0].skipsLine());
    EXPECT_TRUE(problems[4].skipsLine()); // a soft address rule, not forced

    const auto forced = checkPlan(plan, discovered, true);
    ASSERT_EQ(forced.size(), problems.size());
    EXPECT_FALSE(forced[3].skipsLine());
    EXPECT_FALSE(forced[4].skipsLine());
    EXPECT_TRUE(forced[1].skipsLine()); // clashes within the plan are never sent
}

TEST(CheckPlan, AnAddressIsFreeOnlyOnceAnEarlierLineHasMovedItsDevice)
{
    // The third device has no address yet and the fourth has no name; the cases below rely on
    // both.
    const std::vector<DeviceRecord> discovered = {
        test::deviceRecord(mac("02:00:00:00:00:01")).ip("127.0.5.10").name("One"),
        test::deviceRecord(mac("02:00:00:00:00:02")).ip("127.0.5.11").name("Two"),
        test::deviceRecord(mac("02:00:00:00:00:03")).ip("0.0.0.0").name("New"),
        test::deviceRecord(mac("02:00:00:00:00:04")).ip("127.0.5.13").name(""),
    };
    // Nothing in this plan moves Two away, so its address stays taken.
    const auto kept = checkPlan({line(2, "02:00:00:00:00:03", "127.0.5.11", "255.0.0.0", "0.0.0.0")}, discovered);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].kind, PlanProblem::AddressInUse);
    EXPECT_TRUE(kept[0].skipsLine());
    EXPECT_EQ(kept[0].message, "address 127.0.5.11 is already used by 02:00:00:00:00:02 (Two)");

    // Two moves away first, so its old address is free for the new device;
    // a device keeping its own address is no conflict either.
    EXPECT_TRUE(checkPlan({line(2, "02:00:00:00:00:02", "127.0.5.40", "255.0.0.0", "0.0.0.0"),
                           line(3, "02:00:00:00:00:03", "127.0.5.11", "255.0.0.0", "0.0.0.0"),
                           line(4, "02:00:00:00:00:01", "127.0.5.10", "255.0.0.0", "127.0.0.1")},
                          discovered)
                    .empty());

    // Here message is the whole text, not a part, so an unwanted addition about another line fails
    // too.
    struct Case {
        const char* what;
        std::vector<PlanLine> plan;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"moved only after the line that takes its address",
         {line(2, "02:00:00:00:00:03", "127.0.5.11", "255.0.0.0", "0.0.0.0"),
          line(3, "02:00:00:00:00:02", "127.0.5.40", "255.0.0.0", "0.0.0.0")},
         2,
         "address 127.0.5.11 is already used by 02:00:00:00:00:02 (Two); line 3 moves it away only later: put that "
         "line first"},
        {"its move is skipped, so it keeps the address",
         {line(2, "02:00:00:00:00:01", "127.0.5.40", "255.0.0.0", "0.0.0.0"),
          line(3, "02:00:00:00:00:02", "127.0.5.40", "255.0.0.0", "0.0.0.0"),
          line(4, "02:00:00:00:00:03", "127.0.5.11", "255.0.0.0", "0.0.0.0")},
         4,
         "address 127.0.5.11 is already used by 02:00:00:00:00:02 (Two)"},
        {"a device without a name",
         {line(2, "02:00:00:00:00:03", "127.0.5.13", "255.0.0.0", "0.0.0.0")},
         2,
         "address 127.0.5.13 is already used by 02:00:00:00:00:04"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto problems = checkPlan(c.plan, discovered);
        const auto inUse = std::find_if(problems.begin(), problems.end(),
                                        [](const PlanProblem& p) { return p.kind == PlanProblem::AddressInUse; });
        ASSERT_NE(inUse, problems.end());
        EXPECT_EQ(inUse->line, c.line);
        EXPECT_EQ(inUse->message, c.message);
    }
}

} // namespace
} // namespace quillmere::cli
