#include "discovery/device_table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "discovery/wake_event.h"
#include "protocol/message.h"
#include "tests/support/device_record_builder.h"
#include "tests/support/engine_state.h"

namespace quillmere {
namespace {

class DeviceTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::resetEngineState();
        // The signal of the reset taken, so that each test sees only its own.
        wakeEvent().waitFor(0);
    }
};

TEST_F(DeviceTableTest, KeepsFirstStoredOrderAndOneRecordPerMac)
{
    deviceTable().addOrReplace(test::deviceRecord(1).name("first"));
    deviceTable().addOrReplace(test::deviceRecord(2).name("second"));
    deviceTable().addOrReplace(test::deviceRecord(3).name("third"));
    deviceTable().addOrReplace(test::deviceRecord(2).name("second, again"));

    EXPECT_EQ(deviceTable().count(), 3u);
    EXPECT_EQ(test::tableNames(), (std::vector<std::string>{"first", "second, again", "third"}));
}

// The adapter a MAC was first heard on stays its route; another one it also
// answered on is remembered beside it, and hearing it again changes neither.
TEST_F(DeviceTableTest, AMacHeardOnTwoAdaptersIsOneRecordThatKeepsTheFirstAndNotesTheOther)
{
    constexpr std::uint32_t first = 0x0A320002, second = 0x0A3C0002;
    struct Heard {
        std::uint32_t on;
        std::uint32_t receivedOn, alsoReceivedOn;
    };
    const Heard sequence[] = {{first, first, 0}, {first, first, 0}, {second, first, second},
                              {first, first, second}, {0, first, second}};
    for (const Heard& heard : sequence) {
        DeviceRecord record = test::deviceRecord(1).name("camera");
        record.receivedOn = heard.on;
        deviceTable().addOrReplace(record);
        std::vector<DeviceRecord> stored;
        deviceTable().forEachRecord([&](const DeviceRecord& r) { stored.push_back(r); });
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].receivedOn, heard.receivedOn) << "heard on " << heard.on;
        EXPECT_EQ(stored[0].alsoReceivedOn, heard.alsoReceivedOn) << "heard on " << heard.on;
        EXPECT_EQ(deviceTable().adapterOf(record.mac), heard.receivedOn);
    }
    EXPECT_EQ(deviceTable().adapterOf(test::deviceRecord(2).build().mac), 0u);
}

TEST_F(DeviceTableTest, SameNameOrAddressWithOtherMacIsAnotherDevice)
{
    DeviceRecord one = test::deviceRecord(1).name("twin");
    DeviceRecord other = test::deviceRecord(2).name("twin");
    one.ipAddress = other.ipAddress = 0x0A00000A;
    deviceTable().addOrReplace(one);
    deviceTable().addOrReplace(other);
    EXPECT_EQ(deviceTable().count(), 2u);
}

TEST_F(DeviceTableTest, StoresACopyNotTheCallersRecord)
{
    DeviceRecord record = test::deviceRecord(1).name("before");
    deviceTable().addOrReplace(record);
    std::strcpy(record.name, "after");
    EXPECT_EQ(test::tableNames(), std::vector<std::string>{"before"});
}

TEST_F(DeviceTableTest, ClearEmptiesAndWakesTheWorkerOnceEvenWhenEmpty)
{
    deviceTable().addOrReplace(test::deviceRecord(1).name("old"));
    deviceTable().addOrReplace(test::deviceRecord(2).name("older"));
    deviceTable().clearAndRediscover();
    EXPECT_EQ(deviceTable().count(), 0u);
    EXPECT_TRUE(test::tableNames().empty());
    EXPECT_TRUE(wakeEvent().waitFor(0));
    EXPECT_FALSE(wakeEvent().waitFor(0)) << "auto-reset: one signal starts one cycle";

    deviceTable().clearAndRediscover();
    EXPECT_TRUE(wakeEvent().waitFor(0));

    // The next device stored is the first of the list, even one seen before.
    deviceTable().addOrReplace(test::deviceRecord(2).name("back"));
    deviceTable().addOrReplace(test::deviceRecord(1).name("new"));
    EXPECT_EQ(test::tableNames(), (std::vector<std::string>{"back", "new"}));
}

TEST_F(DeviceTableTest, ManyDevicesAnsweringAgainKeepTheirPlacesAndTakeTheNewContent)
{
    // MACs that differ in one byte each, at every position of the six.
    std::vector<DeviceRecord> records;
    for (std::size_t byte = 0; byte < 6; ++byte) {
        for (int value = 0; value < 256; ++value) {
            DeviceRecord record = test::deviceRecord(0).name("first");
            record.mac[byte] = static_cast<std::uint8_t>(value);
            if (std::find_if(records.begin(), records.end(), [&](const auto& r) { return r.mac == record.mac; }) ==
                records.end())
                records.push_back(record);
        }
    }
    for (const auto& record : records)
        deviceTable().addOrReplace(record);
    for (auto again = records.rbegin(); again != records.rend(); ++again) {
        std::snprintf(again->name, TextFieldSize, "again %02X%02X", again->mac[0], again->mac[5]);
        deviceTable().addOrReplace(*again);
    }

    ASSERT_EQ(deviceTable().count(), records.size());
    std::size_t position = 0;
    deviceTable().forEachRecord([&](const DeviceRecord& stored) {
        ASSERT_LT(position, records.size());
        EXPECT_EQ(stored.mac, records[position].mac) << "position " << position;
        EXPECT_STREQ(stored.name, records[position].name);
        ++position;
    });
    EXPECT_EQ(position, records.size());
}

TEST_F(DeviceTableTest, WalkingMayNestUnderTheTableLock)
{
    deviceTable().addOrReplace(test::deviceRecord(1).name("one"));
    std::lock_guard lock(tableLock());
    deviceTable().addOrReplace(test::deviceRecord(2).name("two"));
    EXPECT_EQ(test::tableNames().size(), 2u);
}

} // namespace
} // namespace quillmere
