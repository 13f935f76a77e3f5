/*
 * Tests the planning of a range, which gives each selected device an address from a start address
 * on, and the run that walks through such a plan. planRange either fills the entries, in the order
 * of the selection, or gives a refusal and no entries. RangeRun then hands out one entry at a time
 * and moves on when told that the device is finished. No network is involved: the devices are
 * plain records.
 */
#include "presentation/address_range.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ipv4.h"
#include "tests/support/device_record_builder.h"

namespace quillmere {
namespace {

// A text that is no address throws here, so a typing error in a case fails its test instead of
// planning from a wrong number.
std::uint32_t address(const char* text)
{
    return platform::networkOrderFromDottedQuad(text).value();
}

// The index is the last byte of the MAC, the one thing that tells these devices apart, so it must
// differ within a list.
DeviceRecord device(std::uint8_t index, const char* ip)
{
    return test::deviceRecord(MacAddress{0x00, 0x0A, 0x1B, 0x00, 0x20, index}).ip(ip);
}

std::vector<std::string> addressesOf(const RangePlan& plan)
{
    std::vector<std::string> addresses;
    for (const RangeEntry& entry : plan.entries)
        addresses.push_back(platform::dottedQuadFromNetworkOrder(entry.settings.ipAddress));
    return addresses;
}

TEST(PlanRange, GivesConsecutiveAddressesSkippingThoseOthersHave)
{
    // Traced: .30 is free and goes to device 1, .31 is device 2's own and stays with it, .32
    // belongs to device 9 and is passed over, so device 3 gets .33.
    const std::vector<DeviceRecord> selected = {device(1, "0.0.0.0"), device(2, "192.168.1.31"), device(3, "0.0.0.0")};
    std::vector<DeviceRecord> listed = selected;
    listed.push_back(device(9, "192.168.1.32")); // not selected: its address is skipped
    const RangeRequest request{address("192.168.1.30"), address("255.255.255.0"), address("192.168.1.1")};

    const RangePlan plan = planRange(selected, request, listed);
    EXPECT_EQ(plan.refusal, "");
    // Device 2 may keep its own address; device 9's is left out.
    EXPECT_EQ(addressesOf(plan), (std::vector<std::string>{"192.168.1.30", "192.168.1.31", "192.168.1.33"}));
    // The entry at i is for the selected device at i; the skipped address leaves no gap in the
    // entries.
    for (std::size_t i = 0; i < plan.entries.size(); ++i) {
        EXPECT_EQ(plan.entries[i].settings.mac, selected[i].mac);
        EXPECT_EQ(plan.entries[i].settings.subnetMask, request.subnetMask);
        EXPECT_EQ(plan.entries[i].settings.gateway, request.gateway);
    }
}

TEST(PlanRange, RefusesARangeThatLeavesTheSubnetOrStartsOnABadAddress)
{
    const std::vector<DeviceRecord> selected = {device(1, "0.0.0.0"), device(2, "0.0.0.0"), device(3, "0.0.0.0")};
    struct Case {
        const char* start;
        const char* mask;
        const char* refusal; // the start of it; empty: planned
        std::vector<std::string> addresses;
    };
    // Three devices from .253 would need .255, the broadcast address of this subnet, while from
    // .251 they end at .253 and fit. Starting on the network address .0 is not refused: the plan
    // begins at the first address that can be given.
    const Case cases[] = {
        {"192.168.1.253", "255.255.255.0", "The range leaves the subnet 192.168.1.0 mask 255.255.255.0", {}},
        {"192.168.1.251", "255.255.255.0", "", {"192.168.1.251", "192.168.1.252", "192.168.1.253"}},
        {"192.168.1.0", "255.255.255.0", "", {"192.168.1.2", "192.168.1.3", "192.168.1.4"}}, // .0 and the gateway .1
        {"224.0.0.5", "255.255.255.0", "The address 224.0.0.5 is a multicast address", {}},
        {"10.0.0.5", "255.0.255.0", "The subnet mask 255.0.255.0 has gaps", {}},
        {"0.0.0.0", "255.255.255.0", "The start address 0.0.0.0 is no address.", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        const RangePlan plan =
            planRange(selected, {address(c.start), address(c.mask), address("192.168.1.1")}, selected);
        // Compares as many characters as the case states. With an empty refusal that is nothing,
        // and the addresses below show that a plan was made.
        EXPECT_EQ(plan.refusal.substr(0, std::string(c.refusal).size()), c.refusal) << plan.refusal;
        EXPECT_EQ(addressesOf(plan), c.addresses);
    }
}

TEST(RangeRun, GoesDeviceByDeviceAndStopsBetweenDevicesWhenCancelled)
{
    const std::vector<DeviceRecord> selected = {device(1, "0.0.0.0"), device(2, "0.0.0.0"), device(3, "0.0.0.0")};
    RangeRun run(planRange(selected, {address("10.0.0.10"), address("255.0.0.0"), 0}, selected));
    ASSERT_EQ(run.size(), 3u);
    ASSERT_NE(run.next(), nullptr);
    // next() does not move on: called twice, it gives the first device both times. finished() is
    // what advances the run, and its argument says whether the device counts as succeeded.
    EXPECT_EQ(run.next()->device.mac, selected[0].mac);
    run.finished(true);
    EXPECT_EQ(run.next()->device.mac, selected[1].mac);
    run.finished(false); // one refusal in the middle: the run goes on
    run.cancel();
    // The third device was still to come, but after the cancel there is no next one. The two
    // finished stay counted, one of them as succeeded.
    EXPECT_EQ(run.next(), nullptr);
    EXPECT_EQ(run.done(), 2u);
    EXPECT_EQ(run.succeeded(), 1u);
    EXPECT_TRUE(run.cancelled());
}

} // namespace
} // namespace quillmere
