/*
 * Runs one simulator per link in an isolated network and checks which of them a request reaches.
 * Two requesters are bound to an adapter address and one is unbound; each must hear exactly the
 * device placed on its side. A configuration request through the second adapter then has to change
 * that simulator and leave the first untouched.
 */
#include <gtest/gtest.h>

#include "protocol/decode.h"
#include "tests/devsim/requester.h"
#include "tests/support/isolation.h"
#include "tools/devsim/simulator.h"

namespace quillmere::devsim {
namespace {

using namespace std::chrono_literals;

// Where devices live in the two-adapter test network: each simulator hears the
// group on the peer link of one adapter, or on lo for unbound senders.
struct Placement {
    const char* link;
    MacAddress mac;
};
constexpr Placement placements[] = {
    {"qa1", {0x02, 0, 0, 0, 0xA0, 0x01}},
    {"qb1", {0x02, 0, 0, 0, 0xB0, 0x01}},
    {"lo", {0x02, 0, 0, 0, 0x10, 0x01}},
};

// Gathers replies for 200 ms and returns their MACs in order of arrival. Since the callers compare
// the whole list, a foreign device or a duplicate reply fails them as well.
std::vector<MacAddress> answeredBy(Requester& requester)
{
    requester.sendDiscovery();
    std::vector<MacAddress> macs;
    for (const auto& reply : requester.collect(200ms)) {
        DeviceRecord record{};
        EXPECT_EQ(decodeMessage(reply, record, nullptr), ResultOk);
        macs.push_back(record.mac);
    }
    return macs;
}

TEST(SimulatorBehindAdapters, EachAdapterReachesOnlyItsOwnDevices)
{
    test::requireIsolatedNetwork();
    std::vector<std::unique_ptr<Simulator>> simulators;
    for (const Placement& p : placements) {
        SimDevice device;
        device.mac = p.mac;
        SimulatorOptions options;
        options.http = false;
        options.multicastInterface = p.link;
        simulators.push_back(std::make_unique<Simulator>(std::vector<SimDevice>{device}, options));
        ASSERT_TRUE(simulators.back()->start()) << simulators.back()->error();
    }

    Requester viaA("10.50.0.2");
    Requester viaB("10.60.0.2");
    Requester unbound;
    EXPECT_EQ(answeredBy(viaA), std::vector<MacAddress>{placements[0].mac});
    EXPECT_EQ(answeredBy(viaB), std::vector<MacAddress>{placements[1].mac});
    EXPECT_EQ(answeredBy(unbound), std::vector<MacAddress>{placements[2].mac});

    viaB.sendNetConfig({address("10.99.0.5"), address("255.255.0.0"), 0, placements[1].mac}, "qhzt");
    const auto reply = viaB.next(1s);
    ASSERT_TRUE(reply);
    DeviceRecord record{};
    EXPECT_EQ(decodeMessage(*reply, record, nullptr), ResultOk);
    // Looks at the simulator's own state, as a decodable reply alone would not prove that the
    // address was taken over.
    EXPECT_EQ(simulators[1]->devices()[0].ipAddress, address("10.99.0.5"));
    // A count of zero shows that the request did not also arrive on the first adapter's side.
    EXPECT_EQ(simulators[0]->requestCount(NetConfigRequest), 0u);
}

} // namespace
} // namespace quillmere::devsim
