/*
 * Checks the two sources of simulated devices: JSON text and numbered generation. Both return an
 * optional list and fill an error text when they refuse, so the tests look at the values of
 * accepted input and at the wording for refused input. Addresses are compared in network byte
 * order, while MACs and names follow the device's place in the list, counted from 1.
 */
#include <string>

#include <arpa/inet.h>

#include <gtest/gtest.h>

#include "tools/devsim/device_config.h"

namespace quillmere::devsim {
namespace {

std::uint32_t quad(std::uint32_t hostOrder)
{
    return htonl(hostOrder);
}

TEST(DeviceConfig, ReadsEveryKey)
{
    // The first device sets nearly all keys, with a mixed-case MAC and hex both with and without
    // spaces. The other two cover absent keys, null and a name given in hex.
    const char* text = R"([{
        "mac": "02:00:00:00:aB:01", "ip": "127.0.5.20", "mask": "255.255.0.0", "gateway": "0.0.0.0",
        "name": "Hall", "productCode": 200, "productText": "Panel", "auxCode": 5, "auxText": "x",
        "password": "", "refusalMessage": "", "silent": true, "answerTwice": true, "replyDelayMs": 250,
        "floodMs": 900, "resultFlag": 128, "extraDatagramsHex": ["54 41 52 51", "00ff"]
    }, {"nameHex": "48e9", "resultFlag": null}, {"name": null}])";
    std::string error;
    const auto devices = devicesFromJson(text, error);
    ASSERT_TRUE(devices) << error;
    ASSERT_EQ(devices->size(), 3u);
    const SimDevice& d = (*devices)[0];
    EXPECT_EQ(d.mac, (MacAddress{0x02, 0, 0, 0, 0xAB, 0x01}));
    EXPECT_EQ(d.ipAddress, quad(0x7F000514));
    EXPECT_EQ(d.subnetMask, quad(0xFFFF0000));
    EXPECT_EQ(d.gateway, 0u);
    EXPECT_EQ(d.name, "Hall");
    EXPECT_EQ(d.productCode, 200);
    EXPECT_EQ(d.productText, "Panel");
    EXPECT_EQ(d.auxCode, 5);
    EXPECT_EQ(d.auxText, "x");
    EXPECT_EQ(d.password, "");
    EXPECT_EQ(d.refusalMessage, "");
    EXPECT_TRUE(d.silent);
    EXPECT_TRUE(d.answerTwice);
    EXPECT_EQ(d.replyDelayMs, 250);
    EXPECT_EQ(d.floodMs, 900);
    EXPECT_EQ(d.resultFlag, std::optional<std::uint8_t>(128));
    EXPECT_EQ(d.extraDatagrams, (std::vector<std::vector<std::uint8_t>>{{'T', 'A', 'R', 'Q'}, {0x00, 0xFF}}));

    const SimDevice& second = (*devices)[1];
    // The bytes 48 and E9 are kept as they are; E9 is not turned into a two-byte UTF-8 sequence.
    EXPECT_EQ(second.name, std::string("H\xe9"));
    EXPECT_EQ(second.mac, generatedMac(2)) << "an absent MAC comes from the device's place";
    // An absent password gets the default, unlike the empty one of the first device, which stays
    // empty.
    EXPECT_EQ(second.password, "qhzt");
    EXPECT_FALSE(second.resultFlag);
    // A null name means no name at all, which the optional keeps distinct from an empty one.
    EXPECT_FALSE((*devices)[2].name);
}

TEST(DeviceConfig, RefusesWhatItDoesNotUnderstandAndSaysWhere)
{
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"[", "not valid JSON"},
        {"[\n  {\"ip\": \"127.0.5.1\",}\n]", "not valid JSON (line 2, column 22)"},
        {R"({"mac": "02:00:00:00:00:01"})", "array of devices"},
        {"[3]", "device 1 is not an object"},
        {R"([{}, {"pasword": "x"}])", "device 2: unknown key \"pasword\""},
        {R"([{"mac": "02:00:00:00:00"}])", "not a MAC"},
        {R"([{"mac": "02-00-00-00-00-01"}])", "not a MAC"},
        {R"([{"ip": "127.0.5.300"}])", "\"ip\" is not a dotted quad"},
        {R"([{"mask": 24}])", "\"mask\" must be a string"},
        {R"([{"productCode": 256}])", "\"productCode\" must be 0 to 255"},
        {R"([{"productCode": "7"}])", "must be a whole number"},
        {R"([{"replyDelayMs": -1}])", "\"replyDelayMs\" must be 0 to"},
        {R"([{"silent": 1}])", "must be true or false"},
        {R"([{"nameHex": "4g"}])", "not hexadecimal"},
        {R"([{"nameHex": "414"}])", "not hexadecimal"},
        {R"([{"name": "a", "nameHex": "41"}])", "not both"},
        {R"([{"extraDatagramsHex": "5441"}])", "an array of hex strings"},
        {R"([{"replyDelayMs": 1e400}])", "cannot be read as JSON: number overflow"},
        {R"([{"productCode": 18446744073709551616}])", "must be a whole number"},
        {R"([{"productCode": 9223372036854775808}])", "\"productCode\" must be 0 to 255"},
        {R"([{"auxCode": 2.5}])", "must be a whole number"},
        {"[\n  {\"ip\": \"127.0.5.1\"},\n  {\"ip\": \"127.0.5.2\",\n   \"ip\": \"127.0.5.3\"}\n]",
         "device 2: the key \"ip\" is given twice (line 4, column 4)"},
        {R"([{"name": "a", "name": "a"}])", "device 1: the key \"name\" is given twice (line 1, column 16)"},
        {"[\n  {\"mac\": \"02:00:00:00:00:07\"},\n  {},\n  {\"mac\": \"02:00:00:00:00:07\"}\n]",
         "device 3 has the MAC 02:00:00:00:00:07 of device 1 (line 4, column 3)"},
        // A MAC given by hand can be one that a device without its own is numbered with.
        {R"([{}, {"mac": "02:00:00:00:00:01"}])", "device 2 has the MAC 02:00:00:00:00:01 of device 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh text per case, so a message left by an earlier one cannot satisfy the search.
        std::string error;
        EXPECT_FALSE(devicesFromJson(c.text, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(DeviceConfig, GeneratesNumberedDevices)
{
    std::string error;
    const auto devices = generatedDevices(300, quad(0x7F00050A), error);
    ASSERT_TRUE(devices) << error;
    ASSERT_EQ(devices->size(), 300u);
    EXPECT_EQ((*devices)[0].mac, (MacAddress{0x02, 0, 0, 0, 0x00, 0x01}));
    // The last of 300 devices is number 300, or 0x012C, which fills the final two bytes.
    EXPECT_EQ((*devices)[299].mac, (MacAddress{0x02, 0, 0, 0, 0x01, 0x2C}));
    EXPECT_EQ((*devices)[0].ipAddress, quad(0x7F00050A));
    EXPECT_EQ((*devices)[299].ipAddress, quad(0x7F00050A + 299));
    EXPECT_EQ((*devices)[5].subnetMask, quad(0xFF000000));
    EXPECT_EQ((*devices)[5].gateway, 0u);
    EXPECT_EQ((*devices)[0].name, "Device 1");
    // Product codes run from 1 to 16 and start over, so the sixteenth device has 16 and the
    // seventeenth 1.
    EXPECT_EQ((*devices)[15].productCode, 16);
    EXPECT_EQ((*devices)[16].productCode, 1);
}

TEST(DeviceConfig, RefusesMoreDevicesThanMacsOrAddresses)
{
    std::string error;
    EXPECT_FALSE(generatedDevices(MostGeneratedDevices + 1, quad(0x0A000000), error));
    // Past 65,535 the MACs go on into a third byte, each still its own.
    EXPECT_EQ(generatedMac(0x10001), (MacAddress{0x02, 0x00, 0x00, 0x01, 0x00, 0x01}));
    EXPECT_FALSE(generatedDevices(2, quad(0xFFFFFFFF), error));
    EXPECT_NE(error.find("not enough addresses"), std::string::npos);
    EXPECT_TRUE(generatedDevices(1, quad(0xFFFFFFFF), error));
}

} // namespace
} // namespace quillmere::devsim
