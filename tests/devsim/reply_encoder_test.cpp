/*
 * Builds device descriptions in memory, encodes them as discovery or result replies and compares
 * what decodeMessage fills in with what was put in. No socket is opened, so a failure here points
 * at the byte layout and not at timing or the network. The cases run from a fully filled device
 * through absent, empty and over-long texts to the result flags of configuration and reboot
 * replies.
 */
#include <cstring>
#include <string>

#include <arpa/inet.h>

#include <gtest/gtest.h>

#include "protocol/decode.h"
#include "tools/devsim/reply_encoder.h"

namespace quillmere::devsim {
namespace {

// The simulator's encoder and the program's decoder were written apart from
// the wire layout; each reply here goes through both.

SimDevice fullDevice()
{
    SimDevice device;
    device.mac = {0x02, 0x00, 0x00, 0x00, 0x01, 0x02};
    // htonl puts the bytes in wire order, C0 A8 01 0A in memory on any host, and the decoded
    // record is compared with this value without a further conversion.
    device.ipAddress = htonl(0xC0A8010A); // 192.168.1.10
    device.subnetMask = htonl(0xFFFFFF00);
    device.gateway = htonl(0xC0A80101);
    device.name = "Front door";
    device.productCode = 7;
    device.productText = "Door panel";
    device.auxCode = 42;
    device.auxText = "rev B";
    return device;
}

TEST(ReplyEncoder, DiscoveryReplyDecodesToTheDevice)
{
    const SimDevice device = fullDevice();
    const auto reply = encodeDiscoveryReply(device);
    ASSERT_GE(reply.size(), 8u);
    // The literal contains a zero byte, so a string comparison would stop after the Q and never
    // check the type.
    EXPECT_EQ(std::memcmp(reply.data(), "TARQ\x00\x02", 6), 0);
    // The length is big-endian and leaves out the 8 header bytes: a 68-byte reply would carry 0x00
    // 0x3C, which is 60.
    EXPECT_EQ(static_cast<std::size_t>(reply[6] << 8 | reply[7]), reply.size() - 8);

    DeviceRecord record{};
    ASSERT_EQ(decodeMessage(reply, record, nullptr), ResultOk);
    EXPECT_EQ(std::memcmp(record.marker.data(), "TARQ", 4), 0);
    EXPECT_EQ(record.messageType, DiscoveryReply);
    EXPECT_EQ(record.mac, device.mac);
    EXPECT_EQ(record.ipAddress, device.ipAddress);
    EXPECT_EQ(record.subnetMask, device.subnetMask);
    EXPECT_EQ(record.gateway, device.gateway);
    EXPECT_STREQ(record.name, "Front door");
    EXPECT_EQ(record.productCode, 7);
    EXPECT_STREQ(record.productText, "Door panel");
    EXPECT_EQ(record.auxCode, 42);
    EXPECT_STREQ(record.auxText, "rev B");
}

TEST(ReplyEncoder, AbsentTextsAndOddCodesReadAsTheDecoderDefines)
{
    SimDevice device = fullDevice();
    device.name = std::nullopt;
    device.productText.clear();
    device.auxText.clear();
    device.productCode = 200;
    device.auxCode = 128;
    DeviceRecord record{};
    ASSERT_EQ(decodeMessage(encodeDiscoveryReply(device), record, nullptr), ResultOk);
    EXPECT_STREQ(record.name, "(none)");
    EXPECT_STREQ(record.productText, "");
    EXPECT_STREQ(record.auxText, "");
    // Both codes are above 127, yet they follow different rules: 200 is read as a signed byte, 200
    // - 256 = -56, while the aux code 128 comes out as 0 and not as -128.
    EXPECT_EQ(record.productCode, -56);
    EXPECT_EQ(record.auxCode, 0);

    device.name = "";
    ASSERT_EQ(decodeMessage(encodeDiscoveryReply(device), record, nullptr), ResultOk);
    EXPECT_STREQ(record.name, "") << "an empty name is sent, not left out";
}

TEST(ReplyEncoder, LongTextsAreCutToWhatALengthByteCanSay)
{
    SimDevice device = fullDevice();
    device.name = std::string(300, 'n');
    device.productText = std::string(256, 'p');
    const auto reply = encodeDiscoveryReply(device);
    DeviceRecord record{};
    ASSERT_EQ(decodeMessage(reply, record, nullptr), ResultOk);
    // The cut is at 254 characters, one below the 255 a byte can hold. The 256-character text
    // matters because its length reduced to eight bits would be 0.
    EXPECT_EQ(std::string(record.name), std::string(254, 'n'));
    EXPECT_EQ(std::string(record.productText), std::string(254, 'p'));
}

TEST(ReplyEncoder, ResultRepliesCarryTheMacTheFlagAndTheMessage)
{
    const MacAddress mac = {0x02, 0, 0, 0, 0, 9};
    struct Case {
        std::uint16_t type;
        std::uint8_t flag;
        const char* message;
        ExchangeResult expected;
    };
    // Flag 0x00 means accepted and 0xFF refused, with or without a message; 0x80 stands for a
    // value that is neither and must be reported as a bad reply.
    for (const Case& c : {Case{NetConfigReply, 0x00, "", ResultOk}, Case{RebootReply, 0x00, "", ResultOk},
                          Case{NetConfigReply, 0xFF, "Invalid password", ResultRefused},
                          Case{RebootReply, 0xFF, "", ResultRefused}, Case{NetConfigReply, 0x80, "", ResultBadReply}}) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.flag));
        const auto reply = encodeResultReply(c.type, mac, c.flag, c.message);
        DeviceRecord record{};
        DeviceMessage message{};
        // Filling the buffer first shows whether the decoder wrote to it: an empty message must
        // leave the old text in place, not replace it with an empty string.
        std::strcpy(message.data(), "untouched");
        EXPECT_EQ(decodeMessage(reply, record, &message), c.expected);
        // Type and MAC are expected even for flag 0x80, so a bad result still tells which device
        // sent which reply.
        EXPECT_EQ(record.messageType, c.type);
        EXPECT_EQ(replyMac(reply), mac);
        EXPECT_STREQ(message.data(), *c.message ? c.message : "untouched");
    }
}

} // namespace
} // namespace quillmere::devsim
