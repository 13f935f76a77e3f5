/*
 * Runs against the adapters of a network namespace and checks which of them are listed, which one
 * is proposed and saved, and where the discovery request then leaves. startAdapterChoice builds
 * rows from the adapters and the profile; acceptAdapterChoice turns one row into the engine's
 * choice and the saved values. That choice is global engine state, which discoveryAdapter,
 * discoveryTargets and the worker go by. The later fixture puts simulated devices on the links, so
 * the names in the device table show the path taken. Listed, saved and last-sent addresses are in
 * host order, the chosen adapter and received-on addresses in network order.
 */
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include "discovery/adapter_choice.h"
#include "discovery/device_table.h"
#include "discovery/local_adapters.h"
#include "discovery/worker.h"
#include "platform/socket_seam.h"
#include "protocol/channel.h"
#include "tests/discovery/engine_fixture.h"
#include "tests/support/engine_state.h"
#include "tests/support/memory_profile.h"
#include "tools/devsim/simulator.h"

namespace quillmere::test {
namespace {

using namespace std::chrono_literals;
using devsim::SimDevice;
using devsim::Simulator;
using devsim::SimulatorOptions;

// This namespace has two adapters, 10.50.0.2 (A) and 10.60.0.2 (B), listed in
// that order.
class Adapters : public EngineTest {};

TEST_F(Adapters, TheLocalAddressesAreTheRunningNonLoopbackOnesInOrderWithTheirNames)
{
    // An adapter whose cable is out (up, no carrier: its peer is down), as an
    // idle docker0 is: it carries nothing, so it is no adapter.
    ASSERT_EQ(std::system("ip link add qd0 type veth peer name qd1 && ip addr add 172.17.0.1/16 dev qd0 && "
                          "ip link set qd0 up"),
              0);
    // The count is kept and the link deleted before anything is asserted: a failing ASSERT leaves
    // the test at once, and qd0 would then stay behind for the tests after it.
    const int count = localAddressCount();
    ASSERT_EQ(std::system("ip link del qd0"), 0);

    ASSERT_EQ(count, 2);
    EXPECT_EQ(localAddressAt(0), hostOrder("10.50.0.2"));
    EXPECT_EQ(localAddressAt(1), hostOrder("10.60.0.2"));
    EXPECT_EQ(localAdapterNameAt(0), "qa0");
    EXPECT_EQ(localAdapterNameAt(1), "qb0");
    EXPECT_EQ(adapterText(hostOrder("10.60.0.2")), "10.60.0.2 (qb0)");
    EXPECT_EQ(adapterText(hostOrder("10.99.0.1")), "10.99.0.1");
    // The list has indexes 0 and 1, so -1 and 2 are the nearest ones outside it; they answer 0 and
    // an empty name.
    for (const int outside : {-1, 2, 100}) {
        EXPECT_EQ(localAddressAt(outside), 0u) << outside;
        EXPECT_EQ(localAdapterNameAt(outside), "") << outside;
    }

    // When the platform's start-up call fails there are simply no adapters: the count is 0, and
    // index 0, valid a moment ago, answers as one outside the list.
    platform::seam::failCall(platform::seam::Call::StartUp, 10091);
    EXPECT_EQ(localAddressCount(), 0);
    EXPECT_EQ(localAddressAt(0), 0u);
}

TEST_F(Adapters, TheChoiceProposesTheSavedAdapterElseTheFirst)
{
    struct Case {
        const char* saved; // nullptr: nothing saved yet
        int selected;
    };
    for (const Case& c : {Case{nullptr, 0}, Case{"10.50.0.2", 0}, Case{"10.60.0.2", 1}, Case{"10.99.0.1", 0}}) {
        SCOPED_TRACE(c.saved ? c.saved : "nothing saved");
        MemoryProfile profile;
        if (c.saved)
            profile.writeInt("General", "LastAdapter", hostOrder(c.saved));
        const AdapterChoice choice = startAdapterChoice(profile);
        // One row per adapter in list order, then "All adapters" as the last, so an adapter's row
        // has the adapter's own index.
        ASSERT_EQ(choice.rows.size(), 3u);
        EXPECT_EQ(choice.rows[0].text, "10.50.0.2 (qa0)");
        EXPECT_EQ(choice.rows[0].value, hostOrder("10.50.0.2"));
        EXPECT_EQ(choice.rows[1].text, "10.60.0.2 (qb0)");
        EXPECT_EQ(choice.rows[2].text, "All adapters");
        EXPECT_TRUE(choice.rows[2].allAdapters);
        EXPECT_EQ(choice.selectedRow, c.selected);
    }
}

TEST_F(Adapters, OfTwoRowsWithTheSavedAddressTheLaterIsProposed)
{
    // A gives B's address a second time; the list then has it in rows 1 and 2.
    ASSERT_EQ(std::system("ip addr add 10.60.0.2/32 dev qa1"), 0);
    MemoryProfile profile;
    profile.writeInt("General", "LastAdapter", hostOrder("10.60.0.2"));
    const AdapterChoice choice = startAdapterChoice(profile);
    // Taken back before the assertions, so that a failing one cannot leave the second address to
    // later tests.
    ASSERT_EQ(std::system("ip addr del 10.60.0.2/32 dev qa1"), 0);

    std::vector<std::string> texts;
    for (const AdapterRow& row : choice.rows)
        texts.push_back(row.text);
    const auto saved = [](const std::string& text) { return text.starts_with("10.60.0.2 "); };
    ASSERT_EQ(std::count_if(texts.begin(), texts.end(), saved), 2) << ::testing::PrintToString(texts);
    const auto last = std::find_if(texts.rbegin(), texts.rend(), saved);
    // Turns the reverse iterator into a row index. With four rows and the last match in row 2,
    // last is one step from rbegin, rend - last is 3, and less 1 gives 2.
    EXPECT_EQ(choice.selectedRow, static_cast<int>(texts.rend() - last) - 1);
}

TEST_F(Adapters, WithoutAChoiceTheRequestGoesWhereTheRoutesSendTheGroupElseToTheFirstAdapter)
{
    struct Case {
        const char* route; // how 224.0.0.0/4 is routed; nullptr: not at all
        const char* expected;
    };
    for (const Case& c : {Case{"dev lo src 127.0.0.1", "10.50.0.2"}, Case{"dev qb0", "10.60.0.2"},
                          Case{"dev qa0", "10.50.0.2"}, Case{nullptr, "10.50.0.2"}}) {
        SCOPED_TRACE(c.route ? c.route : "no route");
        // Deleting fails if the route is missing, so each pass needs one left by what ran before
        // it. That is why the case without a route adds one again below, after the answer has been
        // read.
        ASSERT_EQ(std::system("ip route del 224.0.0.0/4"), 0);
        if (c.route) {
            ASSERT_EQ(std::system(("ip route add 224.0.0.0/4 " + std::string(c.route)).c_str()), 0);
        }
        const std::uint32_t picked = automaticAdapter();
        if (c.route == nullptr) {
            ASSERT_EQ(std::system("ip route add 224.0.0.0/4 dev lo src 127.0.0.1"), 0);
        }
        EXPECT_EQ(picked, hostOrder(c.expected));
    }
    // replace works whichever route the last case left, and gives later tests the route through lo
    // again.
    ASSERT_EQ(std::system("ip route replace 224.0.0.0/4 dev lo src 127.0.0.1"), 0);
}

TEST_F(Adapters, OkWithARowPicksAndSavesItAndWithoutOneChangesNothing)
{
    MemoryProfile profile;
    const AdapterChoice choice = startAdapterChoice(profile);

    // Row -1 is OK with no row selected. The empty ints show that nothing was written, not even a
    // zero.
    acceptAdapterChoice(profile, choice, -1);
    EXPECT_EQ(discoveryAdapter(), std::nullopt);
    EXPECT_TRUE(profile.ints.empty());

    acceptAdapterChoice(profile, choice, 1);
    EXPECT_EQ(discoveryAdapter(), address("10.60.0.2"));
    EXPECT_EQ(profile.readInt("General", "LastAdapter", 0), hostOrder("10.60.0.2"));
}

// "All adapters" is remembered beside LastAdapter, which keeps the single
// adapter chosen before it, and proposed again next time; picking one adapter
// afterwards ends it.
TEST_F(Adapters, AllAdaptersIsSavedApartFromLastAdapterAndProposedAgain)
{
    MemoryProfile profile;
    profile.writeInt("General", "LastAdapter", hostOrder("10.60.0.2"));
    AdapterChoice choice = startAdapterChoice(profile);
    acceptAdapterChoice(profile, choice, 2);
    EXPECT_TRUE(allAdaptersChosen());
    // No single adapter is set in this mode, so discoveryAdapter answers as it does when nothing
    // was chosen; allAdaptersChosen is what tells the two apart.
    EXPECT_EQ(discoveryAdapter(), std::nullopt);
    EXPECT_EQ(profile.readInt("General", "LastAdapter", 0), hostOrder("10.60.0.2"));
    EXPECT_EQ(profile.readInt("General", "SearchAllAdapters", 0), 1u);

    choice = startAdapterChoice(profile);
    EXPECT_EQ(choice.selectedRow, 2);
    acceptAdapterChoice(profile, choice, 0);
    EXPECT_FALSE(allAdaptersChosen());
    EXPECT_EQ(profile.readInt("General", "LastAdapter", 0), hostOrder("10.50.0.2"));
    // Read with a default of 1, so that a missing value fails too: the flag must be written as 0.
    EXPECT_EQ(profile.readInt("General", "SearchAllAdapters", 1), 0u);
    EXPECT_EQ(startAdapterChoice(profile).selectedRow, 0);
}

TEST_F(Adapters, AnAdapterOfValueZeroLeavesTheChoiceNone)
{
    MemoryProfile profile;
    acceptAdapterChoice(profile, AdapterChoice{{{"0.0.0.0", 0}}, 0}, 0);
    EXPECT_EQ(discoveryAdapter(), std::nullopt);
    // The default 7 proves that the zero was really saved, although it counts as no choice for the
    // engine.
    EXPECT_EQ(profile.readInt("General", "LastAdapter", 7), 0u);
}

// One device behind each adapter and one on loopback; which of them answer
// shows where the discovery multicast went.
class AdapterDiscovery : public Adapters {
protected:
    void SetUp() override
    {
        Adapters::SetUp();
        int index = 1;
        for (const char* link : {"qa1", "qb1", "lo"}) {
            SimDevice device;
            device.mac = macOf(index++);
            // Named after its link, so the table's names show which way the request went.
            device.name = link;
            SimulatorOptions options;
            options.http = false;
            options.multicastInterface = link;
            // The fixture owns the simulators, so they go on answering after SetUp until the test
            // object is destroyed.
            auto& simulator = simulators_.emplace_back(std::make_unique<Simulator>(std::vector{device}, options));
            ASSERT_TRUE(simulator->start()) << simulator->error();
        }
    }

private:
    std::vector<std::unique_ptr<Simulator>> simulators_;
};

TEST_F(AdapterDiscovery, TheWorkerAsksForTheChoiceAndDiscoversThroughThePickedAdapter)
{
    MemoryProfile profile;
    profile.writeInt("General", "LastAdapter", hostOrder("10.60.0.2"));
    RecordingHost host;
    // The worker asks the host for the adapter before it discovers anything, so this has to be set
    // before WorkerRun. It accepts the proposed row, here the saved 10.60.0.2.
    host.adapterChoice = [&] {
        const AdapterChoice choice = startAdapterChoice(profile);
        acceptAdapterChoice(profile, choice, choice.selectedRow);
    };
    WorkerRun worker(host);

    ASSERT_TRUE(host.waitFor(HostCall::Finished, 1, 2s));
    EXPECT_EQ(host.kinds(),
              (std::vector<HostCall::Kind>{HostCall::AdapterChoice, HostCall::Update, HostCall::Finished}));
    EXPECT_EQ(host.callsUnderTableLock(), std::vector<HostCall::Kind>{});
    EXPECT_EQ(tableNames(), std::vector<std::string>{"qb1"});
    sockaddr_in bound{};
    socklen_t size = sizeof bound;
    ASSERT_EQ(getsockname(protocolSocket().descriptor(), reinterpret_cast<sockaddr*>(&bound), &size), 0);
    EXPECT_EQ(bound.sin_addr.s_addr, address("10.60.0.2"));
}

TEST_F(AdapterDiscovery, ACancelledChoiceStillSendsThroughAnAdapterButBindsToNone)
{
    RecordingHost host; // its adapter choice picks nothing, as Cancel does
    WorkerRun worker(host);

    ASSERT_TRUE(host.waitFor(HostCall::Finished, 1, 2s));
    EXPECT_EQ(host.kinds(),
              (std::vector<HostCall::Kind>{HostCall::AdapterChoice, HostCall::Update, HostCall::Finished}));
    EXPECT_EQ(host.callsUnderTableLock(), std::vector<HostCall::Kind>{});
    EXPECT_EQ(discoveryAdapter(), std::nullopt);
    // The routes send the group through lo, which is no adapter: the first one carries it.
    EXPECT_EQ(tableNames(), std::vector<std::string>{"qa1"});
    EXPECT_EQ(lastDiscoverySend().adapter, hostOrder("10.50.0.2"));
    sockaddr_in bound{};
    socklen_t size = sizeof bound;
    ASSERT_EQ(getsockname(protocolSocket().descriptor(), reinterpret_cast<sockaddr*>(&bound), &size), 0);
    // 0 is INADDR_ANY: the socket takes replies arriving on whichever adapter.
    EXPECT_EQ(bound.sin_addr.s_addr, 0u);
}

// All adapters: one request out of each, the devices behind both listed, each
// with the adapter its reply came in on, and the socket bound to none so that
// replies to every adapter reach it.
TEST_F(AdapterDiscovery, AllAdaptersSendOutOfEachAndEveryDeviceKnowsItsAdapter)
{
    RecordingHost host;
    host.adapterChoice = [] { chooseAllAdapters(); };
    WorkerRun worker(host);

    ASSERT_TRUE(host.waitFor(HostCall::Finished, 1, 3s));
    EXPECT_EQ(host.callsUnderTableLock(), std::vector<HostCall::Kind>{});
    std::vector<std::pair<std::string, std::uint32_t>> heard;
    deviceTable().forEachDevice([&](const DeviceView& device) { heard.emplace_back(device.name, device.receivedOn); });
    // Sorted, so that the order in the table does not matter. The exact comparison also rules out
    // the device on lo.
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (std::vector<std::pair<std::string, std::uint32_t>>{{"qa1", address("10.50.0.2")},
                                                                         {"qb1", address("10.60.0.2")}}));
    const auto sends = lastDiscoverySends();
    ASSERT_EQ(sends.size(), 2u);
    EXPECT_EQ(sends[0].adapter, hostOrder("10.50.0.2"));
    EXPECT_EQ(sends[1].adapter, hostOrder("10.60.0.2"));
    EXPECT_EQ(discoveryAdapter(), std::nullopt);
    sockaddr_in bound{};
    socklen_t size = sizeof bound;
    ASSERT_EQ(getsockname(protocolSocket().descriptor(), reinterpret_cast<sockaddr*>(&bound), &size), 0);
    EXPECT_EQ(bound.sin_addr.s_addr, 0u);
}

// Choosing one adapter after all of them ends the choice of all.
TEST_F(Adapters, OneChosenAdapterEndsAllAdapters)
{
    chooseAllAdapters();
    EXPECT_EQ(discoveryTargets(), (std::vector<std::uint32_t>{hostOrder("10.50.0.2"), hostOrder("10.60.0.2")}));
    setDiscoveryAdapter(address("10.60.0.2"));
    EXPECT_FALSE(allAdaptersChosen());
    EXPECT_EQ(discoveryTargets(), std::vector<std::uint32_t>{hostOrder("10.60.0.2")});
}

} // namespace
} // namespace quillmere::test
