#include "discovery/device_table.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "discovery/worker.h"
#include "protocol/message.h"

namespace quillmere {
namespace {

DeviceRecord discovered(std::uint8_t lastMacByte, const char* name)
{
    DeviceRecord record{};
    std::memcpy(record.marker.data(), Magic.data(), Magic.size());
    record.messageType = DiscoveryReply;
    record.mac = {0x00, 0x0A, 0x1B, 0x00, 0x00, lastMacByte};
    std::strncpy(record.name, name, TextFieldSize - 1);
    return record;
}

std::vector<std::string> namesInOrder()
{
    std::vector<std::string> names;
    deviceTable().forEachRecord([&](const DeviceRecord& record) { names.emplace_back(record.name); });
    return names;
}

class DeviceTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        deviceTable().clearAndRediscover();
        // Leave the event as a fresh process has it: taken by nobody.
        wakeEvent().waitFor(0);
    }
};

TEST_F(DeviceTableTest, KeepsFirstStoredOrderAndOneRecordPerMac)
{
    deviceTable().addOrReplace(discovered(1, "first"));
    deviceTable().addOrReplace(discovered(2, "second"));
    deviceTable().addOrReplace(discovered(3, "third"));
    deviceTable().addOrReplace(discovered(2, "second, again"));

    EXPECT_EQ(deviceTable().count(), 3u);
    EXPECT_EQ(namesInOrder(), (std::vector<std::string>{"first", "second, again", "third"}));
}

TEST_F(DeviceTableTest, SameNameOrAddressWithOtherMacIsAnotherDevice)
{
    auto one = discovered(1, "twin");
    auto other = discovered(2, "twin");
    one.ipAddress = other.ipAddress = 0x0A00000A;
    deviceTable().addOrReplace(one);
    deviceTable().addOrReplace(other);
    EXPECT_EQ(deviceTable().count(), 2u);
}

TEST_F(DeviceTableTest, StoresACopyNotTheCallersRecord)
{
    auto record = discovered(1, "before");
    deviceTable().addOrReplace(record);
    std::strcpy(record.name, "after");
    EXPECT_EQ(namesInOrder(), std::vector<std::string>{"before"});
}

TEST_F(DeviceTableTest, ClearEmptiesAndWakesTheWorkerOnceEvenWhenEmpty)
{
    deviceTable().addOrReplace(discovered(1, "old"));
    deviceTable().addOrReplace(discovered(2, "older"));
    deviceTable().clearAndRediscover();
    EXPECT_EQ(deviceTable().count(), 0u);
    EXPECT_TRUE(namesInOrder().empty());
    EXPECT_TRUE(wakeEvent().waitFor(0));
    EXPECT_FALSE(wakeEvent().waitFor(0)) << "auto-reset: one signal starts one cycle";

    deviceTable().clearAndRediscover();
    EXPECT_TRUE(wakeEvent().waitFor(0));

    // The next device stored is the first of the list, even one seen before.
    deviceTable().addOrReplace(discovered(2, "back"));
    deviceTable().addOrReplace(discovered(1, "new"));
    EXPECT_EQ(namesInOrder(), (std::vector<std::string>{"back", "new"}));
}

TEST_F(DeviceTableTest, WalkingMayNestUnderTheTableLock)
{
    deviceTable().addOrReplace(discovered(1, "one"));
    std::lock_guard lock(tableLock());
    deviceTable().addOrReplace(discovered(2, "two"));
    EXPECT_EQ(namesInOrder().size(), 2u);
}

} // namespace
} // namespace quillmere
