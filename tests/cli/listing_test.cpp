/*
 * Pins what the command line prints for a set of devices. Records go through viewOf and tableRow
 * to become cells of text, which formatDeviceTable lays out; writeDeviceTable must stream the same
 * bytes straight from the views. JSON is made from the records themselves. Escaping belongs to the
 * table layout, while the change to UTF-8 has already happened in the cells.
 */
#include "tools/cli/listing_output.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/ipv4.h"
#include "presentation/device_rows.h"
#include "tests/support/device_record_builder.h"
#include "tools/cli/table_row.h"

namespace quillmere::cli {
namespace {

// A device of MAC 02:00:00:00:00:<macLast>.
test::RecordBuilder device(std::uint8_t macLast)
{
    return test::deviceRecord({0x02, 0, 0, 0, 0, macLast}).subnetMask("255.0.0.0");
}

TEST(SortedByAddress, OrdersNumericallyWithNoAddressFirstAndTiesByMac)
{
    const auto sorted = sortedByAddress({device(1).ip("192.168.0.1").name("a"), device(2).ip("10.0.0.10").name("b"),
                                         device(4).ip("10.0.0.2").name("c"), device(5).ip("0.0.0.0").name("d"),
                                         device(3).ip("10.0.0.2").name("e")});
    std::string order;
    for (const DeviceRecord& record : sorted)
        order += record.name;
    EXPECT_EQ(order, "decba");
}

TEST(TableRow, ShowsWhatTheDesktopListShows)
{
    // A device really named "(none)" keeps that name, and code 200 without a product text shows as
    // Unknown.
    const TableRow coded = tableRow(viewOf(device(1).ip("127.0.5.10").name("(none)").productCode(200)));
    EXPECT_EQ(coded.cells, (std::vector<std::string>{"127.0.5.10", "02:00:00:00:00:01", "(none)", "Unknown"}));

    // The name holds the single Latin-1 byte E9, which must come out as the UTF-8 pair C3 A9. The
    // device's own product text wins over its code.
    const TableRow texted =
        tableRow(viewOf(device(2).ip("127.0.5.11").name("Caf\xE9").productCode(3).productText("Own product")));
    EXPECT_EQ(texted.cells,
              (std::vector<std::string>{"127.0.5.11", "02:00:00:00:00:02", "Caf\xC3\xA9", "Own product"}));
}

TEST(FormatDeviceTable, AlignsColumnsByCharactersAndEscapesControls)
{
    // Adapter addresses are in host order but receivedOn is in network order, so the lookup has to
    // convert; mixing the two here would find no adapter.
    const std::vector<LocalAdapter> adapters = {{*platform::hostOrderFromDottedQuad("10.50.0.2"), 0, "c0"},
                                                {*platform::hostOrderFromDottedQuad("10.60.0.2"), 0, "w0"}};
    DeviceRecord cafe = device(1).ip("127.0.5.10").name("Caf\xE9").productText("Tarq PS-1");
    cafe.receivedOn = *platform::networkOrderFromDottedQuad("10.50.0.2");
    DeviceRecord control = device(2).ip("127.0.5.100").name("a\x1B[2Jb").productText("X");
    control.receivedOn = *platform::networkOrderFromDottedQuad("10.60.0.2");
    const TableRow first = tableRow(viewOf(cafe), adapters);
    const TableRow second = tableRow(viewOf(control), adapters);
    // The escaped name is 9 characters wide, so the 4 characters of the accented one get 5 spaces
    // plus the gap of 2. Counting its 5 bytes would shift the row by one. The last column gets no
    // padding.
    EXPECT_EQ(formatDeviceTable({first, second}), "IP Address   MAC Address        Name       Product\n"
                                                  "127.0.5.10   02:00:00:00:00:01  Caf\xC3\xA9       Tarq PS-1\n"
                                                  "127.0.5.100  02:00:00:00:00:02  a\\x1B[2Jb  X\n");
    EXPECT_EQ(formatDeviceTable({first, second}, true),
              "IP Address   MAC Address        Name       Product    Adapter\n"
              "127.0.5.10   02:00:00:00:00:01  Caf\xC3\xA9       Tarq PS-1  10.50.0.2 (c0)\n"
              "127.0.5.100  02:00:00:00:00:02  a\\x1B[2Jb  X          10.60.0.2 (w0)\n");
    EXPECT_EQ(formatDeviceTable({}), "No devices found.\n");
}

// The discover command's streamed table is the table of the same devices, the
// adapter column shown where the devices answered on more than one.
TEST(WriteDeviceTable, IsTheTableOfTheSameDevices)
{
    std::vector<DeviceRecord> records = {device(1).ip("127.0.5.10").name("Caf\xE9"),
                                         device(2).ip("127.0.5.100").name("a\x1B[2Jb").productText("Own")};
    for (const std::uint32_t secondAdapter : {0x0100000Au, 0x0200000Au}) {
        records[0].receivedOn = 0x0100000A;
        records[1].receivedOn = secondAdapter;
        // Runs with no device, one and both, so the empty text and the single row are compared
        // too.
        for (std::size_t count = 0; count <= records.size(); ++count) {
            std::vector<quillmere::DeviceView> devices;
            std::vector<TableRow> shown;
            for (std::size_t i = 0; i < count; ++i) {
                devices.push_back(viewOf(records[i]));
                shown.push_back(tableRow(viewOf(records[i]), localAdapters()));
            }
            std::ostringstream streamed;
            writeDeviceTable(streamed, devices);
            EXPECT_EQ(streamed.str(), formatDeviceTable(shown, showsAdapterColumn(shown)));
        }
    }
}

// The column appears where it tells something: devices heard on more than one adapter.
TEST(FormatDeviceTable, TheAdapterColumnOnlyWhereDevicesAnsweredOnSeveralAdapters)
{
    const TableRow a{{"10.50.0.11", "02:00:00:00:00:01", "a", "X"}, "10.50.0.2 (c0)"};
    const TableRow b{{"10.60.0.11", "02:00:00:00:00:02", "b", "X"}, "10.60.0.2 (w0)"};
    // Two unknown adapters have equal empty texts, so they do not count as several.
    const TableRow unknown{{"127.0.5.10", "02:00:00:00:00:03", "c", "X"}, ""};
    EXPECT_FALSE(showsAdapterColumn({}));
    EXPECT_FALSE(showsAdapterColumn({a, a}));
    EXPECT_FALSE(showsAdapterColumn({unknown, unknown}));
    EXPECT_TRUE(showsAdapterColumn({a, b}));
}

TEST(FormatDeviceJson, OneObjectPerDeviceInTheOrderGiven)
{
    // The addresses are deliberately not in ascending order: the formatter must not sort. Parsing
    // the text first keeps the test independent of its spacing.
    const auto parsed = nlohmann::json::parse(
        formatDeviceJson({device(1).ip("127.0.5.10").name("a"), device(2).ip("10.0.0.1").name("b")}));
    ASSERT_TRUE(parsed.is_array());
    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed[0]["name"], "a");
    EXPECT_EQ(parsed[1]["ip"], "10.0.0.1");
    EXPECT_EQ(formatDeviceJson({}), "[]\n");
}

} // namespace
} // namespace quillmere::cli
