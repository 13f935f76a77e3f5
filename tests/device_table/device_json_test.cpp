#include "discovery/device_json.h"

#include <cstring>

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
                              .name("a\"b\n\xE9")  // Latin-1, as some devices send it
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

} // namespace
} // namespace quillmere
