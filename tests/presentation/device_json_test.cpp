#include "presentation/device_json.h"

#include <cstring>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ipv4.h"
#include "tests/support/device_record_builder.h"

namespace quillmere {
namespace {

TEST(DeviceJson, EveryFieldUnderItsStableKey)
{
    DeviceRecord record = test::deviceRecord({0x00, 0x0A, 0x1B, 0xFF, 0x80, 0x7F})
                              .ip("127.0.5.10")
                              .subnetMask("255.0.0.0")
                              .gateway("127.0.0.1")
                              .name("a\"b\n\xE9") // Latin-1, as some devices send it
                              .productCode(200)
                              .auxCode(7)
                              .auxText("aux");
    record.receivedOn = *platform::networkOrderFromDottedQuad("10.50.0.2");
    EXPECT_EQ(deviceJson(record), nlohmann::ordered_json::parse(R"({"ip":"127.0.5.10","mac":"00:0A:1B:FF:80:7F",
        "name":"a\"b\n\u00e9","product":"Unknown","productCode":200,"auxCode":7,"auxText":"aux","productText":"",
        "subnetMask":"255.0.0.0","gateway":"127.0.0.1","adapter":"10.50.0.2","otherAdapter":""})"));

    // The product is the device's own text where it sent one.
    std::strcpy(record.productText, "Own product");
    EXPECT_EQ(deviceJson(record)["product"], "Own product");
    // A record never filled from a reply has no product.
    EXPECT_EQ(deviceJson(DeviceRecord{})["product"], "");
}

// The streamed listing is byte for byte the text of the whole list, with the
// texts that escaping gets wrong most easily.
TEST(DeviceJson, StreamedListIsTheWholeListsText)
{
    const std::vector<DeviceRecord> records = {
        test::deviceRecord(1).ip("10.0.0.1").name("plain").auxText("a\\b/c").productCode(3),
        test::deviceRecord(2)
            .name("\x01\x1F\x7F\t\r\n\b\f\"") // every escape JSON has, and controls without one
            .productText("\xE2\x80\xAE bidi, \xF0\x9F\x98\x80 above the BMP, \xC3\xA9 two bytes")
            .auxText("\xE9\xFF Latin-1")
            .productCode(-1)
            .auxCode(127),
        test::deviceRecord(3).name(std::string(TextFieldSize - 1, 'n')).productCode(16),
    };
    for (std::size_t count = 0; count <= records.size(); ++count) {
        SCOPED_TRACE(count);
        std::vector<DeviceRecord> listed(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(count));
        if (count > 1)
            listed.back().receivedOn = listed.front().alsoReceivedOn = 0x0100000A;
        std::vector<DeviceView> views;
        for (const DeviceRecord& record : listed)
            views.push_back(viewOf(record));
        std::ostringstream streamed;
        writeDeviceListJson(streamed, views);
        EXPECT_EQ(streamed.str(), jsonText(deviceListJson(listed)));
    }
}

// A list the writer hands on in several pieces loses and repeats nothing at
// the joins.
TEST(DeviceJson, StreamedLongListIsTheWholeListsText)
{
    std::vector<DeviceRecord> listed;
    std::vector<DeviceView> views;
    for (int i = 0; i < 700; ++i)
        listed.push_back(test::deviceRecord(static_cast<std::uint8_t>(i))
                             .name(std::string(static_cast<std::size_t>(i % TextFieldSize), 'x')));
    for (const DeviceRecord& record : listed)
        views.push_back(viewOf(record));
    std::ostringstream streamed;
    writeDeviceListJson(streamed, views);
    const std::string whole = jsonText(deviceListJson(listed));
    ASSERT_GT(whole.size(), 256u * 1024);
    EXPECT_EQ(streamed.str(), whole);
}

} // namespace
} // namespace quillmere
