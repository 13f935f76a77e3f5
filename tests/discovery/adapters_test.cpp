#include <chrono>
#include <cstdlib>
#include <string>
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

TEST_F(Adapters, TheLocalAddressesAreTheUpNonLoopbackOnesInOrder)
{
    ASSERT_EQ(localAddressCount(), 2);
    EXPECT_EQ(localAddressAt(0), hostOrder("10.50.0.2"));
    EXPECT_EQ(localAddressAt(1), hostOrder("10.60.0.2"));
    for (const int outside : {-1, 2, 100})
        EXPECT_EQ(localAddressAt(outside), 0u) << outside;

    platform::seam::failCall(platform::seam::Call::StartUp, 10091);
    EXPECT_EQ(localAddressCount(), 0);
    EXPECT_EQ(localAddressAt(0), 0u);
}

TEST_F(Adapters, TheChoiceProposesTheSavedAdapterElseTheFirst)
{
    struct Case {
        const char* saved;  // nullptr: nothing saved yet
        int selected;
    };
    for (const Case& c : {Case{nullptr, 0}, Case{"10.50.0.2", 0}, Case{"10.60.0.2", 1}, Case{"10.99.0.1", 0}}) {
        SCOPED_TRACE(c.saved ? c.saved : "nothing saved");
        MemoryProfile profile;
        if (c.saved)
            profile.writeInt("General", "LastAdapter", hostOrder(c.saved));
        const AdapterChoice choice = startAdapterChoice(profile);
        ASSERT_EQ(choice.rows.size(), 2u);
        EXPECT_EQ(choice.rows[0].text, "10.50.0.2");
        EXPECT_EQ(choice.rows[0].value, hostOrder("10.50.0.2"));
        EXPECT_EQ(choice.rows[1].text, "10.60.0.2");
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
    ASSERT_EQ(std::system("ip addr del 10.60.0.2/32 dev qa1"), 0);

    std::vector<std::string> texts;
    for (const AdapterRow& row : choice.rows)
        texts.push_back(row.text);
    ASSERT_EQ(std::count(texts.begin(), texts.end(), "10.60.0.2"), 2) << ::testing::PrintToString(texts);
    const auto last = std::find(texts.rbegin(), texts.rend(), "10.60.0.2");
    EXPECT_EQ(choice.selectedRow, static_cast<int>(texts.rend() - last) - 1);
}

TEST_F(Adapters, OkWithARowPicksAndSavesItAndWithoutOneChangesNothing)
{
    MemoryProfile profile;
    const AdapterChoice choice = startAdapterChoice(profile);

    acceptAdapterChoice(profile, choice, -1);
    EXPECT_EQ(discoveryAdapter(), std::nullopt);
    EXPECT_TRUE(profile.ints.empty());

    acceptAdapterChoice(profile, choice, 1);
    EXPECT_EQ(discoveryAdapter(), address("10.60.0.2"));
    EXPECT_EQ(profile.readInt("General", "LastAdapter", 0), hostOrder("10.60.0.2"));
}

TEST_F(Adapters, AnAdapterOfValueZeroLeavesTheChoiceNone)
{
    MemoryProfile profile;
    acceptAdapterChoice(profile, AdapterChoice{{{"0.0.0.0", 0}}, 0}, 0);
    EXPECT_EQ(discoveryAdapter(), std::nullopt);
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
            device.name = link;
            SimulatorOptions options;
            options.http = false;
            options.multicastInterface = link;
            auto& simulator = simulators_.emplace_back(std::make_unique<Simulator>(std::vector{device}, options));
            ASSERT_TRUE(simulator->start()) << simulator->error();
        }
    }

    static std::vector<std::string> found()
    {
        std::vector<std::string> names;
        deviceTable().forEachRecord([&](const DeviceRecord& record) { names.emplace_back(record.name); });
        return names;
    }

private:
    std::vector<std::unique_ptr<Simulator>> simulators_;
};

TEST_F(AdapterDiscovery, TheWorkerAsksForTheChoiceAndDiscoversThroughThePickedAdapter)
{
    MemoryProfile profile;
    profile.writeInt("General", "LastAdapter", hostOrder("10.60.0.2"));
    RecordingHost host;
    host.adapterChoice = [&] {
        const AdapterChoice choice = startAdapterChoice(profile);
        acceptAdapterChoice(profile, choice, choice.selectedRow);
    };
    WorkerRun worker(host);

    ASSERT_TRUE(host.waitFor(HostCall::Finished, 1, 2s));
    EXPECT_EQ(host.kinds(), (std::vector<HostCall::Kind>{HostCall::AdapterChoice, HostCall::Update,
                                                         HostCall::Finished}));
    EXPECT_EQ(found(), std::vector<std::string>{"qb1"});
    sockaddr_in bound{};
    socklen_t size = sizeof bound;
    ASSERT_EQ(getsockname(protocolSocket().descriptor(), reinterpret_cast<sockaddr*>(&bound), &size), 0);
    EXPECT_EQ(bound.sin_addr.s_addr, address("10.60.0.2"));
}

TEST_F(AdapterDiscovery, ACancelledChoiceLeavesTheSystemToPickTheInterface)
{
    RecordingHost host;  // its adapter choice picks nothing, as Cancel does
    WorkerRun worker(host);

    ASSERT_TRUE(host.waitFor(HostCall::Finished, 1, 2s));
    EXPECT_EQ(host.kinds(), (std::vector<HostCall::Kind>{HostCall::AdapterChoice, HostCall::Update,
                                                         HostCall::Finished}));
    EXPECT_EQ(discoveryAdapter(), std::nullopt);
    EXPECT_EQ(found(), std::vector<std::string>{"lo"});
}

} // namespace
} // namespace quillmere::test
