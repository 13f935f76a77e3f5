/*
 * Checks the rows of the device list: how they compare and sort, the text and picture they show,
 * and how they turn back into records. The tests build a DeviceListing from made-up records, and
 * rowsFor gives rows that point into it, so a listing must outlive its rows. Status rows have a
 * null device. One test goes through the shared device table and resets it before and after.
 */
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "presentation/device_rows.h"
#include "presentation/device_text.h"
#include "discovery/device_table.h"
#include "tests/support/device_list_cases.h"
#include "tests/support/device_record_builder.h"
#include "tests/support/engine_state.h"

namespace quillmere {
namespace {

using test::deviceRecord;

using test::listingOf;

// Six devices whose orders differ in every column; the expected orders are
// given by the last MAC byte.
DeviceListing sortFixture()
{
    return listingOf({
        deviceRecord(0x01).ip("10.0.0.10").name("beta").productText("Zeta"),
        deviceRecord(0x02).ip("10.0.0.2").name("Alpha").productText("zeta"),
        deviceRecord(0x03).ip("192.168.0.1").name("(none)").productCode(3),
        deviceRecord(0x04).ip("0.0.0.0").name("(none)").productCode(3),
        deviceRecord(0x00).ip("10.0.0.2").name("alpha").productText("Tarq"),
        deviceRecord(0x05).ip("10.0.0.3").name("\xC3\xA9t\xC3\xA9"),
    });
}

// Takes device rows only: a status row has a null device, which is dereferenced here without a
// check.
std::vector<int> macOrder(const std::vector<DeviceRow>& rows)
{
    std::vector<int> order;
    for (const DeviceRow& row : rows)
        order.push_back(row.device->mac[5]);
    return order;
}

TEST(DeviceRows, SortOrdersWithTheirTieBreaks)
{
    struct Case {
        int column;
        std::vector<int> expected;
        const char* why;
    };
    const Case cases[] = {
        {ColumnAddress, {4, 0, 2, 5, 1, 3}, "numeric, 0.0.0.0 first, equal addresses by MAC"},
        {ColumnMac, {0, 1, 2, 3, 4, 5}, "the MAC bytes"},
        {ColumnName, {4, 3, 2, 0, 1, 5}, "bytes: '(' < 'A' < 'a' < 0xC3; equal names by address"},
        {ColumnProduct, {0, 5, 4, 3, 1, 2}, "a prefix first, the product table's names, equal ones by address"},
    };
    const auto devices = sortFixture();
    for (const Case& c : cases) {
        // Fresh rows for each column, so that the order left by one sort cannot help the next.
        auto rows = rowsFor(devices);
        sortRows(rows, c.column);
        EXPECT_EQ(macOrder(rows), c.expected) << "column " << c.column << ": " << c.why;
        // A second sort by the same column keeps the ascending order.
        sortRows(rows, c.column);
        EXPECT_EQ(macOrder(rows), c.expected) << "column " << c.column << " sorted again";
    }
}

TEST(DeviceRows, MacOrderIsTheOrderOfTheMacText)
{
    // 0x80 against 0x7F goes wrong if bytes are compared as signed, and 00:A0 against 0A:00 if the
    // first byte does not decide. The last entry repeats the first, so two separate but equal MACs
    // are compared as well.
    const MacAddress macs[] = {
        {0x00, 0x0A, 0x1B, 0xFF, 0x80, 0x7F}, {0x00, 0x0A, 0x1B, 0xFF, 0x7F, 0x80},
        {0x00, 0xA0, 0x00, 0x00, 0x00, 0x00}, {0x0A, 0x00, 0x00, 0x00, 0x00, 0x00},
        {0x09, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {0xFF, 0x00, 0x00, 0x00, 0x00, 0x01},
        {0x00, 0x0A, 0x1B, 0xFF, 0x80, 0x7F},
    };
    // Pairs are taken in both directions and each MAC also meets itself, so a swap must flip the
    // sign and equality must give 0.
    for (const MacAddress& a : macs) {
        for (const MacAddress& b : macs) {
            ListedDevice first;
            ListedDevice second;
            first.mac = a;
            second.mac = b;
            const std::string textA = macText(a);
            const std::string textB = macText(b);
            // The text can serve as the measure because its digits have a fixed width and '0' to
            // '9' sort before 'A' to 'F'. string::compare promises just a sign, so it is reduced
            // to -1, 0 or 1, the exact values compareByMac must return.
            const int byText = textA.compare(textB);
            EXPECT_EQ(compareByMac(first, second), (byText > 0) - (byText < 0)) << textA << " against " << textB;
        }
    }
}

TEST(DeviceRows, StatusRowsAndUnknownColumnsCompareEqual)
{
    // The two devices differ in MAC and address, so a 0 for column 4 or -1 comes from the column
    // being unknown. The address checks at the end show that the same rows do compare unequal.
    const DeviceListing listed = listingOf({deviceRecord(1).ip("10.0.0.1"), deviceRecord(2).ip("10.0.0.2")});
    const DeviceRow device{&listed[0]};
    const DeviceRow other{&listed[1]};
    const DeviceRow searching = statusRow(StatusRow::Searching);
    EXPECT_EQ(compareRows(device, searching, ColumnAddress), 0);
    EXPECT_EQ(compareRows(searching, device, ColumnName), 0);
    EXPECT_EQ(compareRows(device, other, 4), 0);
    EXPECT_EQ(compareRows(device, other, -1), 0);
    EXPECT_EQ(compareRows(device, other, ColumnAddress), -1);
    EXPECT_EQ(compareRows(other, device, ColumnAddress), 1);
}

TEST(DeviceRows, TextsAndPictures)
{
    const DeviceListing listed =
        listingOf({deviceRecord(0x7F).ip("192.168.0.1").name("Lab").productCode(4), deviceRecord(1).ip("0.0.0.0")});
    const DeviceRow withAddress{&listed[0]};
    EXPECT_EQ(withAddress.text(ColumnAddress), "192.168.0.1");
    EXPECT_EQ(withAddress.text(ColumnMac), "00:0A:1B:00:00:7F");
    EXPECT_EQ(withAddress.text(ColumnName), "Lab");
    EXPECT_EQ(withAddress.text(ColumnProduct), "Tarq PS-4 Print Server");
    EXPECT_EQ(withAddress.picture(), RowPicture::Device);

    const DeviceRow withoutAddress{&listed[1]};
    EXPECT_EQ(withoutAddress.text(ColumnAddress), "0.0.0.0");
    EXPECT_EQ(withoutAddress.picture(), RowPicture::DeviceWithoutAddress);

    const DeviceRow searching = statusRow(StatusRow::Searching);
    const DeviceRow nothing = statusRow(StatusRow::NothingFound);
    EXPECT_EQ(searching.text(0), "Searching...");
    EXPECT_EQ(nothing.text(0), "No devices found.");
    // A status row has its sentence in column 0, so the columns after it must stay empty.
    for (int column = 1; column < ColumnCount; ++column) {
        EXPECT_EQ(searching.text(column), "");
        EXPECT_EQ(nothing.text(column), "");
    }
    EXPECT_EQ(searching.picture(), RowPicture::Searching);
    EXPECT_EQ(nothing.picture(), RowPicture::NothingFound);
}

TEST(DeviceRows, NameWithoutTerminatorIsCutAtTheField)
{
    DeviceRecord record = deviceRecord(1).ip("10.0.0.1");
    // Fills the whole field and leaves no NUL, so that only the field's size can end the text.
    std::fill(std::begin(record.name), std::end(record.name), 'n');
    const DeviceListing listed = listingOf({record});
    EXPECT_EQ(DeviceRow{&listed[0]}.text(ColumnName), std::string(TextFieldSize, 'n'));
}

// The list's copies are its own: the table replacing a device by MAC, or
// emptying itself for a Refresh, reuses the storage the texts came from, and
// a moved list keeps its rows.
TEST(DeviceRows, ListedCopiesOutliveTheTablesChanges)
{
    // The table outlives a test. Without the resets, devices left by another test would change the
    // count below, and these would leak into the next one.
    test::resetEngineState();
    deviceTable().addOrReplace(deviceRecord(1).ip("10.0.0.1").name("first name").productText("Own product"));
    deviceTable().addOrReplace(deviceRecord(2).ip("10.0.0.2").name(std::string(TextFieldSize - 1, 'n')).productCode(4));
    DeviceListing listed = devicesFromTable();
    const std::vector<DeviceRow> rows = rowsFor(listed);

    // The same MAC replaces device 1 with shorter texts, then the table is emptied and a long name
    // of 'z' is stored. A row still reading the table's storage would now show "x" or a run of
    // 'z'.
    deviceTable().addOrReplace(deviceRecord(1).ip("10.0.0.1").name("x").productText("y"));
    deviceTable().clearAndRediscover();
    deviceTable().addOrReplace(deviceRecord(3).ip("10.0.0.3").name(std::string(TextFieldSize - 1, 'z')));
    const DeviceListing moved = std::move(listed);

    ASSERT_EQ(moved.size(), 2u);
    // The rows were made before the move, so equal addresses show that moving a listing does not
    // relocate its devices.
    EXPECT_EQ(rows[0].device, &moved[0]);
    EXPECT_EQ(rows[0].text(ColumnName), "first name");
    EXPECT_EQ(rows[0].text(ColumnProduct), "Own product");
    EXPECT_EQ(rows[1].text(ColumnName), std::string(TextFieldSize - 1, 'n'));
    EXPECT_EQ(rows[1].text(ColumnProduct), "Tarq PS-4 Print Server");
    test::resetEngineState();
}

// What an action is given for the rows: the stored record where there is
// one, the row's own fields for a device a new discovery has not found yet.
TEST(DeviceRows, RecordsOfRowsComeFromTheTableOrTheRowShown)
{
    const std::vector<DeviceRecord> listed = {deviceRecord(1).ip("10.0.0.1").name("kept").gateway("10.0.0.254"),
                                              deviceRecord(2).ip("10.0.0.2").name("gone").productText("Own")};
    DeviceListing listing = listingOf(listed);
    std::vector<DeviceRow> rows = rowsFor(listing);
    rows.push_back(DeviceRow{nullptr, StatusRow::Searching});
    // Differs from the listed copy in the gateway alone, .9 against .254, which tells the two
    // sources apart. Device 2 has no stored record and must be rebuilt from its row.
    const DeviceRecord stored = deviceRecord(1).ip("10.0.0.1").name("kept").gateway("10.0.0.9");

    const std::vector<DeviceRecord> records = recordsOfRows(rows, std::vector<DeviceRecord>{stored});
    ASSERT_EQ(records.size(), 2u) << "the status row is left out";
    EXPECT_EQ(records[0].gateway, stored.gateway) << "as the table holds it now";
    EXPECT_EQ(records[1].mac, listed[1].mac);
    EXPECT_EQ(records[1].ipAddress, listed[1].ipAddress);
    EXPECT_STREQ(records[1].name, "gone");
    EXPECT_STREQ(records[1].productText, "Own");
    // A rebuilt record must carry the type of a decoded reply as well.
    EXPECT_EQ(records[1].messageType, DiscoveryReply);
}

TEST(DeviceRows, ListingRefusesTextPastItsRoom)
{
    const DeviceRecord record = deviceRecord(1).name("four");
    // The name alone takes four bytes, one more than the text room of 3, so add must throw and not
    // cut it short.
    DeviceListing listed(1, 3);
    EXPECT_THROW(listed.add(viewOf(record)), std::length_error);
}

} // namespace
} // namespace quillmere
