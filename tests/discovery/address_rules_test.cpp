/*
 * Checks which address rules a device's new network settings break, how severe each is and in what
 * order they are reported. settings() turns three dotted quads into the input for the Target
 * device, and addressProblems returns the list. The table looks at the first problem of each case,
 * the tests after it at the whole list and at clashes with other listed devices. The last test
 * checks the mask rule alone.
 */
#include "discovery/address_rules.h"

#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ipv4.h"
#include "tests/support/device_record_builder.h"

namespace quillmere {
namespace {

constexpr MacAddress Target = {0x00, 0x0A, 0x1B, 0x00, 0x10, 0x01};
constexpr MacAddress Other = {0x00, 0x0A, 0x1B, 0x00, 0x10, 0x02};

std::uint32_t address(const char* text)
{
    // value() throws on a text that is no dotted quad, so a mistyped case fails instead of passing
    // as 0.
    return platform::networkOrderFromDottedQuad(text).value();
}

NetConfigSettings settings(const char* ip, const char* mask, const char* gateway)
{
    return {address(ip), address(mask), address(gateway), Target};
}

struct RuleCase {
    const char* address;
    const char* mask;
    const char* gateway;
    std::optional<AddressRule> first; // none: the settings pass
    // Read only when a rule is expected; passing cases leave it unused.
    RuleSeverity severity = RuleSeverity::Hard;
};

using enum AddressRule;
constexpr RuleSeverity Soft = RuleSeverity::Soft;

const RuleCase Cases[] = {
    {"192.168.1.30", "255.255.255.0", "192.168.1.1", std::nullopt},
    {"192.168.1.30", "255.255.255.0", "0.0.0.0", std::nullopt},
    {"10.0.0.5", "255.0.0.0", "10.255.255.254", std::nullopt},
    // Loopback stays allowed: the simulator and the namespace tests use it.
    {"127.0.5.10", "255.0.0.0", "0.0.0.0", std::nullopt},
    // Explicitly no address.
    {"0.0.0.0", "0.0.0.0", "0.0.0.0", std::nullopt},
    {"0.0.0.0", "255.255.255.0", "0.0.0.0", std::nullopt},
    // Point-to-point and single-host subnets have no network or broadcast address.
    {"10.0.0.0", "255.255.255.254", "10.0.0.1", std::nullopt},
    {"10.0.0.1", "255.255.255.254", "0.0.0.0", std::nullopt},
    {"10.0.0.7", "255.255.255.255", "0.0.0.0", std::nullopt},
    {"10.0.0.7", "255.255.255.255", "10.0.0.1", GatewayOutsideSubnet, Soft},

    {"192.168.1.30", "255.0.255.0", "192.168.1.1", MaskNotContiguous},
    {"192.168.1.30", "255.255.255.1", "0.0.0.0", MaskNotContiguous},
    {"0.0.0.0", "0.255.255.255", "0.0.0.0", MaskNotContiguous},
    {"0.1.2.3", "255.0.0.0", "0.0.0.0", AddressInZeroNetwork},
    {"224.0.5.128", "255.255.255.0", "0.0.0.0", AddressMulticast},
    {"239.255.255.1", "255.0.0.0", "0.0.0.0", AddressMulticast},
    {"255.255.255.255", "255.255.255.0", "0.0.0.0", AddressLimitedBroadcast},
    {"192.168.1.0", "255.255.255.0", "0.0.0.0", AddressIsNetwork},
    {"192.168.1.255", "255.255.255.0", "192.168.1.1", AddressIsBroadcast},
    {"10.255.255.255", "255.0.0.0", "0.0.0.0", AddressIsBroadcast},
    {"10.0.0.5", "255.0.0.0", "10.0.0.5", GatewayIsAddress},
    {"192.168.1.30", "255.255.255.0", "192.168.2.1", GatewayOutsideSubnet, Soft},
    // A hard rule is reported before a soft one that comes first in the input.
    {"192.168.1.255", "255.255.255.0", "10.0.0.1", AddressIsBroadcast},
};

TEST(AddressRulesTest, FirstProblemOfEachCase)
{
    for (const RuleCase& c : Cases) {
        const auto problems = addressProblems(settings(c.address, c.mask, c.gateway));
        const std::string label = std::string(c.address) + " " + c.mask + " " + c.gateway;
        if (!c.first) {
            // front() on an empty list would be undefined, but a streamed message is evaluated
            // only when the check fails, so when the list has an entry.
            EXPECT_TRUE(problems.empty()) << label << ": " << problems.front().message;
            continue;
        }
        ASSERT_FALSE(problems.empty()) << label;
        EXPECT_EQ(problems.front().rule, *c.first) << label << ": " << problems.front().message;
        EXPECT_EQ(problems.front().severity, c.severity) << label;
        EXPECT_FALSE(problems.front().message.empty()) << label;
    }
}

TEST(AddressRulesTest, HardProblemsComeBeforeSoftOnesAndAllAreListed)
{
    // Other already holds the address, which adds the third problem.
    const std::vector<DeviceRecord> listed = {test::deviceRecord(Other).ip("192.168.1.255")};
    const auto problems = addressProblems(settings("192.168.1.255", "255.255.255.0", "10.0.0.1"), listed);
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[0].rule, AddressIsBroadcast);
    EXPECT_EQ(problems[1].rule, GatewayOutsideSubnet);
    EXPECT_EQ(problems[2].rule, AddressInUse);
}

TEST(AddressRulesTest, AddressInUseCountsOnlyOtherListedDevices)
{
    // settings() speaks for Target, so the first record is the device itself and the second the
    // only possible clash.
    const std::vector<DeviceRecord> listed = {
        test::deviceRecord(Target).ip("10.0.0.5"),
        test::deviceRecord(Other).ip("10.0.0.6"),
        test::deviceRecord({0x00, 0x0A, 0x1B, 0x00, 0x10, 0x03}),
    };

    // Keeping one's own address, or taking none, is no clash.
    EXPECT_TRUE(addressProblems(settings("10.0.0.5", "255.0.0.0", "0.0.0.0"), listed).empty());
    EXPECT_TRUE(addressProblems(settings("0.0.0.0", "0.0.0.0", "0.0.0.0"), listed).empty());

    const auto problems = addressProblems(settings("10.0.0.6", "255.0.0.0", "0.0.0.0"), listed);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].rule, AddressInUse);
    EXPECT_EQ(problems[0].severity, RuleSeverity::Soft);
    EXPECT_EQ(problems[0].holder, Other);
    EXPECT_NE(problems[0].message.find("00:0A:1B:00:10:02"), std::string::npos) << problems[0].message;
}

TEST(AddressRulesTest, ContiguousMasks)
{
    for (int bits = 0; bits <= 32; ++bits) {
        // Shifting 32 bits by 32 is undefined, so 0 is handled apart. For 24 bits the shift is 8,
        // giving 0xFFFFFF00, or 255.255.255.0.
        const std::uint32_t mask = bits == 0 ? 0 : ~std::uint32_t{0} << (32 - bits);
        EXPECT_TRUE(isContiguousMask(platform::toNetworkOrder(mask))) << bits;
    }
    // Each has a zero bit above a one: 253 is 11111101 in binary.
    for (const char* holey : {"255.0.255.0", "0.0.0.255", "255.255.255.253", "128.0.0.1", "254.255.255.255"})
        EXPECT_FALSE(isContiguousMask(address(holey))) << holey;
}

} // namespace
} // namespace quillmere
