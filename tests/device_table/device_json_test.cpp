#include "discovery/device_json.h"

#include <cstring>

#include <arpa/inet.h>

#include <gtest/gtest.h>

#include "protocol/message.h"

namespace quillmere {
namespace {

TEST(DeviceJson, EveryFieldUnderItsStableKey)
{
    DeviceRecord record{};
    std::memcpy(record.marker.data(), Magic.data(), Magic.size());
    record.mac = {0x00, 0x0A, 0x1B, 0xFF, 0x80, 0x7F};
    record.productCode = static_cast<std::int8_t>(200);
    record.auxCode = 7;
    record.ipAddress = htonl(0x7F00050Au);
    record.subnetMask = htonl(0xFF000000u);
    record.gateway = htonl(0x7F000001u);
    std::strcpy(record.name, "a\"b\n\xE9");  // Latin-1, as some devices send it
    std::strcpy(record.auxText, "aux");
    EXPECT_EQ(deviceJson(record), nlohmann::ordered_json::parse(R"({"ip":"127.0.5.10","mac":"00:0A:1B:FF:80:7F",
        "name":"a\"b\n\u00e9","product":"Unknown","productCode":200,"auxCode":7,"auxText":"aux","productText":"",
        "subnetMask":"255.0.0.0","gateway":"127.0.0.1"})"));

    // The product is the device's own text where it sent one.
    std::strcpy(record.productText, "Own product");
    EXPECT_EQ(deviceJson(record)["product"], "Own product");
    // A record never filled from a reply has no product.
    EXPECT_EQ(deviceJson(DeviceRecord{})["product"], "");
}

} // namespace
} // namespace quillmere
