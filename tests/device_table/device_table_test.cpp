/*
 * Exercises the shared device table by storing built records and reading them back in walking
 * order, by MAC or as a count. The MAC is the identity throughout: a known one replaces its record
 * in place, and a new one goes to the end of the list. Clearing also signals the wake event, which
 * is shared state like the table, so the fixture resets both before each test. The larger tests
 * stress text storage, lookup in a growing index and the limit on the number of devices.
 */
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
        // The reset comes first because it raises the signal that the wait below takes; a wait of
        // 0 returns at once when there is none.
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
    // The MAC of the second record again: the new name must show up in the old place, between the
    // first and the third.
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
    // Each row gives the adapter heard on, then the two adapters expected in the record. The third
    // row adds the second adapter beside the first; the last, heard on 0, must not erase either.
    const Heard sequence[] = {
        {first, first, 0}, {first, first, 0}, {second, first, second}, {first, first, second}, {0, first, second}};
    for (const Heard& heard : sequence) {
        DeviceRecord record = test::deviceRecord(1).name("camera");
        record.receivedOn = heard.on;
        deviceTable().addOrReplace(record);
        std::vector<DeviceRecord> stored;
        deviceTable().forEachDevice([&](const DeviceView& device) { stored.push_back(recordOf(device)); });
        // Stops the test here on a wrong size, since stored[0] is read next.
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].receivedOn, heard.receivedOn) << "heard on " << heard.on;
        EXPECT_EQ(stored[0].alsoReceivedOn, heard.alsoReceivedOn) << "heard on " << heard.on;
        EXPECT_EQ(deviceTable().adapterOf(record.mac), heard.receivedOn);
    }
    // A MAC that was never stored yields 0, not the adapter of some other device.
    EXPECT_EQ(deviceTable().adapterOf(test::deviceRecord(2).build().mac), 0u);
}

TEST_F(DeviceTableTest, SameNameOrAddressWithOtherMacIsAnotherDevice)
{
    DeviceRecord one = test::deviceRecord(1).name("twin");
    DeviceRecord other = test::deviceRecord(2).name("twin");
    // Name and address are now equal, which leaves the MAC as the difference that must keep the
    // two apart.
    one.ipAddress = other.ipAddress = 0x0A00000A;
    deviceTable().addOrReplace(one);
    deviceTable().addOrReplace(other);
    EXPECT_EQ(deviceTable().count(), 2u);
}

TEST_F(DeviceTableTest, StoresACopyNotTheCallersRecord)
{
    DeviceRecord record = test::deviceRecord(1).name("before");
    deviceTable().addOrReplace(record);
    // Changes the caller's record only after it was stored; a table that kept a reference would
    // now show the new name.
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

    // The table is already empty here, and the signal must be raised all the same.
    deviceTable().clearAndRediscover();
    EXPECT_TRUE(wakeEvent().waitFor(0));

    // The next device stored is the first of the list, even one seen before.
    deviceTable().addOrReplace(test::deviceRecord(2).name("back"));
    // Stored in the reverse of the order before clearing, so a position remembered from then would
    // show up as a wrong order.
    deviceTable().addOrReplace(test::deviceRecord(1).name("new"));
    EXPECT_EQ(test::tableNames(), (std::vector<std::string>{"back", "new"}));
}

TEST_F(DeviceTableTest, ManyDevicesAnsweringAgainKeepTheirPlacesAndTakeTheNewContent)
{
    // MACs that differ in one byte each, at every position of the six.
    std::vector<DeviceRecord> records;
    // Each of the six positions runs through 256 values, one of which gives the unchanged starting
    // MAC. That one is kept once, which leaves 6 * 255 + 1 = 1531 records.
    for (std::size_t byte = 0; byte < 6; ++byte) {
        for (int value = 0; value < 256; ++value) {
            DeviceRecord record = test::deviceRecord(0).name("first");
            record.mac[byte] = static_cast<std::uint8_t>(value);
            if (std::find_if(records.begin(), records.end(), [&](const auto& r) { return r.mac == record.mac; })
                == records.end())
                records.push_back(record);
        }
    }
    for (const auto& record : records)
        deviceTable().addOrReplace(record);
    // Answering in reverse order would reorder the table if a replacement moved its record. The
    // new name is written into records itself, which thereby remains the expected content for the
    // walk below.
    for (auto again = records.rbegin(); again != records.rend(); ++again) {
        std::snprintf(again->name, TextFieldSize, "again %02X%02X", again->mac[0], again->mac[5]);
        deviceTable().addOrReplace(*again);
    }

    ASSERT_EQ(deviceTable().count(), records.size());
    std::size_t position = 0;
    deviceTable().forEachDevice([&](const DeviceView& stored) {
        // Inside the lambda a failed ASSERT leaves only this call, not the test; it keeps the
        // index below within records while the walk goes on.
        ASSERT_LT(position, records.size());
        EXPECT_EQ(stored.mac, records[position].mac) << "position " << position;
        EXPECT_EQ(stored.name, records[position].name);
        ++position;
    });
    // Catches a walk that ends early, which the checks inside it cannot notice.
    EXPECT_EQ(position, records.size());
}

// Compares every byte, including padding and what follows the end of a text, so a record passes
// only when it is rebuilt exactly, beyond equal field values.
bool sameRecord(const DeviceRecord& a, const DeviceRecord& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The texts a device may send, in an order that makes a stored block grow,
// shrink and be reused by another device.
struct Texts {
    std::string name, auxText, productText;
};
// The third entry fills each field to TextFieldSize - 1, leaving one byte for the terminator. The
// fourth holds bytes that are not valid UTF-8 and an escape sequence, which must come back
// unaltered.
const std::vector<Texts> TextsInTurn = {
    {"", "", ""},
    {"short", "", ""},
    {std::string(TextFieldSize - 1, 'n'), std::string(TextFieldSize - 1, 'a'), std::string(TextFieldSize - 1, 'p')},
    {"\xFF\x80 as sent", "aux", "\x1B[31m"},
    {"medium length name of twenty-odd", "", "a product text"},
    {"", "", ""},
};

TEST_F(DeviceTableTest, EveryDeviceKeepsItsOwnTextsWhileOthersChangeTheirs)
{
    constexpr int Devices = 4;
    std::vector<DeviceRecord> expected(Devices);
    // Twelve steps take each device through the six entries twice. The devices are offset by one
    // entry each, so at step 4 device 3 uses entry 7 % 6 = 1 while device 0 uses entry 4.
    for (std::size_t step = 0; step < TextsInTurn.size() * 2; ++step) {
        for (int device = 0; device < Devices; ++device) {
            const Texts& texts = TextsInTurn[(step + static_cast<std::size_t>(device)) % TextsInTurn.size()];
            expected[device] = test::deviceRecord(static_cast<std::uint8_t>(device + 1))
                                   .ip("10.0.0.1")
                                   .name(texts.name)
                                   .auxText(texts.auxText)
                                   .productText(texts.productText)
                                   .productCode(device - 1)
                                   .auxCode(static_cast<std::uint8_t>(step));
            deviceTable().addOrReplace(expected[device]);
            // During the first step the later devices are not stored yet, so looking them up would
            // fail; from the second step on all four are there.
            const int storedSoFar = step == 0 ? device + 1 : Devices;
            for (int other = 0; other < storedSoFar; ++other) {
                const auto stored = deviceTable().recordFor(expected[other].mac);
                ASSERT_TRUE(stored.has_value());
                // Checking all devices after each store ties a damaged neighbour to the store that
                // damaged it.
                EXPECT_TRUE(sameRecord(*stored, expected[other])) << "step " << step << ", device " << other;
            }
        }
    }
    EXPECT_EQ(deviceTable().count(), static_cast<std::size_t>(Devices));
    EXPECT_FALSE(deviceTable().recordFor(test::deviceRecord(99).build().mac).has_value());
}

TEST_F(DeviceTableTest, TensOfThousandsAreFoundAgainWhileTheIndexGrows)
{
    constexpr std::uint32_t Devices = 70'000; // past several growths of the index
    // Three bytes carry the number, as two end at 65,535: the last device, 69,999 or 0x1116F, gets
    // the ending 01 11 6F.
    const auto macOf = [](std::uint32_t i) {
        return MacAddress{0x02,
                          0,
                          0,
                          static_cast<std::uint8_t>(i >> 16),
                          static_cast<std::uint8_t>(i >> 8),
                          static_cast<std::uint8_t>(i)};
    };
    for (std::uint32_t i = 0; i < Devices; ++i)
        deviceTable().addOrReplace(test::deviceRecord(macOf(i)).name("Device " + std::to_string(i)));
    // Every one answers again, last first, with a longer name.
    for (std::uint32_t i = Devices; i-- > 0;)
        deviceTable().addOrReplace(test::deviceRecord(macOf(i)).name("Device " + std::to_string(i) + " again"));

    ASSERT_EQ(deviceTable().count(), static_cast<std::size_t>(Devices));
    std::uint32_t position = 0;
    deviceTable().forEachDevice([&](const DeviceView& device) {
        if (device.mac != macOf(position) || device.name != "Device " + std::to_string(position) + " again")
            ADD_FAILURE() << "position " << position << ": " << device.name;
        ++position;
    });
    EXPECT_EQ(position, Devices);
}

TEST_F(DeviceTableTest, AFullTableKeepsTheFirstDevicesAndSaysItWasCut)
{
    // With four bytes for the number, MACs stay distinct for 2^32 devices.
    const auto macOf = [](std::size_t i) {
        return MacAddress{0x02,
                          0,
                          static_cast<std::uint8_t>(i >> 24),
                          static_cast<std::uint8_t>(i >> 16),
                          static_cast<std::uint8_t>(i >> 8),
                          static_cast<std::uint8_t>(i)};
    };
    for (std::size_t i = 0; i < MaxDevices; ++i)
        deviceTable().addOrReplace(test::deviceRecord(macOf(i)).name("first"));
    // Exactly full does not count as cut; it takes a device that finds no room.
    EXPECT_FALSE(deviceTable().cut());
    deviceTable().addOrReplace(test::deviceRecord(macOf(MaxDevices)).name("one too many"));
    deviceTable().addOrReplace(test::deviceRecord(macOf(7)).name("again")); // one listed still answers

    EXPECT_EQ(deviceTable().count(), MaxDevices);
    EXPECT_TRUE(deviceTable().cut());
    EXPECT_FALSE(deviceTable().recordFor(macOf(MaxDevices)).has_value());
    // The optional returned here lives until the end of the statement, so its name can be compared
    // directly.
    EXPECT_STREQ(deviceTable().recordFor(macOf(7))->name, "again");
    EXPECT_TRUE(deviceTable().recordFor(macOf(MaxDevices - 1)).has_value());
    deviceTable().clearAndRediscover();
    EXPECT_FALSE(deviceTable().cut()) << "emptied, there is room again";
}

TEST_F(DeviceTableTest, WalkingMayNestUnderTheTableLock)
{
    deviceTable().addOrReplace(test::deviceRecord(1).name("one"));
    // This thread holds the lock through the store and the walk below, so neither may block on it:
    // a thread waiting for itself would never go on.
    std::lock_guard lock(tableLock());
    deviceTable().addOrReplace(test::deviceRecord(2).name("two"));
    EXPECT_EQ(test::tableNames().size(), 2u);
}

} // namespace
} // namespace quillmere
