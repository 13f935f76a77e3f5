// The discovery engine on hosts that look like the field.
#include <chrono>
#include <string>

#include <arpa/inet.h>

#include <gtest/gtest.h>

#include "discovery/device_table.h"
#include "discovery/local_adapters.h"
#include "discovery/worker.h"
#include "presentation/nothing_found_hint.h"
#include "tests/discovery/engine_fixture.h"
#include "tests/field/field_hosts.h"

namespace quillmere::test {
namespace {

using namespace std::chrono_literals;

// Runs one discovery on whichever field host the environment names and compares the outcome with
// that host's FieldHost row. The worker runs until the host records Finished, and only then are
// the device table, the record of the last send and the hint text read. The same body serves each
// host, so the row decides which branches apply.
class EngineOnFieldHost : public EngineTest {};

TEST_F(EngineOnFieldHost, DiscoversThroughTheRealAdapterOrSaysWhyNot)
{
    const FieldHost& field = thisFieldHost();
    ASSERT_EQ(localAddressCount(), field.adapters);

    RecordingHost host; // an adapter choice, when asked for, is cancelled
    WorkerRun worker(host);
    ASSERT_TRUE(host.waitFor(HostCall::Finished, 1, 5s));

    EXPECT_EQ(host.count(HostCall::AdapterChoice), field.adapterChoice ? 1u : 0u);
    bool found = false;
    // Both sides are compared as dotted text, and other devices in the table do no harm: one match
    // is enough.
    deviceTable().forEachDevice([&](const DeviceView& device) {
        char text[INET_ADDRSTRLEN];
        found = found || fieldDevice() == inet_ntop(AF_INET, &device.ipAddress, text, sizeof text);
    });
    EXPECT_EQ(found, field.deviceFound);

    const DiscoverySend send = lastDiscoverySend();
    // With two adapters the cancelled choice must still leave the request going through the field
    // address; with none, the recorded adapter is 0.
    EXPECT_EQ(send.adapter, field.adapters > 0 ? hostOrder(fieldAddress().c_str()) : 0u);
    EXPECT_EQ(send.error != 0, field.failureText != nullptr);
    if (field.failureText) {
        const auto calls = host.calls();
        ASSERT_GE(calls.size(), 1u);
        // The failure box has to be the first call, ahead of Finished.
        EXPECT_EQ(calls[0].kind, HostCall::MessageBox);
        EXPECT_TRUE(contains(calls[0].text, field.failureText)) << calls[0].text;
    }
    if (field.hintText) {
        const std::string hint = nothingFoundHint("choose another.");
        EXPECT_TRUE(contains(hint, field.hintText)) << hint;
        if (field.adapters > 0) {
            EXPECT_TRUE(contains(hint, "left through " + fieldAddress() + " (c0)")) << hint;
        }
    }
}

} // namespace
} // namespace quillmere::test
