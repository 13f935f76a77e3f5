#include "tools/cli/listing_output.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "discovery/device_rows.h"
#include "tools/cli/device_view.h"
#include "tools/cli/input_parsing.h"

namespace quillmere::cli {
namespace {

DeviceRecord device(const char* address, std::uint8_t lastMacByte, const char* name, std::int8_t productCode = 1,
                    const char* productText = "")
{
    DeviceRecord record{};
    std::memcpy(record.marker.data(), "TARQ", 4);
    record.messageType = 2;
    record.mac = {0x02, 0, 0, 0, 0, lastMacByte};
    InputError error;
    record.ipAddress = parseAddress(address, error).value();
    record.subnetMask = parseAddress("255.0.0.0", error).value();
    std::strncpy(record.name, name, TextFieldSize - 1);
    std::strncpy(record.productText, productText, TextFieldSize - 1);
    record.productCode = productCode;
    return record;
}

TEST(SortedByAddress, OrdersNumericallyWithNoAddressFirstAndTiesByMac)
{
    const auto sorted = sortedByAddress({device("192.168.0.1", 1, "a"), device("10.0.0.10", 2, "b"),
                                         device("10.0.0.2", 4, "c"), device("0.0.0.0", 5, "d"),
                                         device("10.0.0.2", 3, "e")});
    std::string order;
    for (const DeviceRecord& record : sorted)
        order += record.name;
    EXPECT_EQ(order, "decba");
}

TEST(MakeDeviceView, ShowsWhatTheDesktopListShows)
{
    const DeviceView coded = makeDeviceView(device("127.0.5.10", 1, "(none)", static_cast<std::int8_t>(200)));
    EXPECT_EQ(coded.name, "(none)");
    EXPECT_EQ(coded.product, "Unknown");

    const DeviceView texted = makeDeviceView(device("127.0.5.11", 2, "Caf\xE9", 3, "Own product"));
    EXPECT_EQ(texted.name, "Caf\xC3\xA9");
    EXPECT_EQ(texted.product, "Own product");
    EXPECT_EQ(texted.mac, "02:00:00:00:00:02");
}

TEST(FormatDeviceTable, AlignsColumnsByCharactersAndEscapesControls)
{
    DeviceView first{"127.0.5.10", "02:00:00:00:00:01", "Caf\xC3\xA9", "Tarq PS-1"};
    DeviceView second{"127.0.5.100", "02:00:00:00:00:02", "a\x1B[2Jb", "X"};
    EXPECT_EQ(formatDeviceTable({first, second}),
              "IP Address   MAC Address        Name       Product\n"
              "127.0.5.10   02:00:00:00:00:01  Caf\xC3\xA9       Tarq PS-1\n"
              "127.0.5.100  02:00:00:00:00:02  a\\x1B[2Jb  X\n");
    EXPECT_EQ(formatDeviceTable({}), "No devices found.\n");
}

TEST(FormatDeviceJson, OneObjectPerDeviceInTheOrderGiven)
{
    const auto parsed =
        nlohmann::json::parse(formatDeviceJson({device("127.0.5.10", 1, "a"), device("10.0.0.1", 2, "b")}));
    ASSERT_TRUE(parsed.is_array());
    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed[0]["name"], "a");
    EXPECT_EQ(parsed[1]["ip"], "10.0.0.1");
    EXPECT_EQ(formatDeviceJson({}), "[]\n");
}

} // namespace
} // namespace quillmere::cli
