/*
 * Checks how the datagrams a device sends are decoded: the result, what reaches the DeviceRecord
 * and the device message buffer, and what must stay as it was. Two tables hold messages put
 * together field by field, with the outcome expected of each. Records and buffers are filled with
 * a known byte before a table case is decoded, so a stray or missing write shows. The good
 * messages of both tables are decoded again cut short, so a case added to a table is picked up
 * there too. replyMac and messageType have cases of their own.
 */
#include "protocol/decode.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/message_bytes.h"

namespace quillmere {
namespace {

using test::Bytes;
using test::field;
using test::firstBytes;
using test::join;
using test::macField;
using test::message;
using test::messageWithLength;
using test::textField;
using test::withMagic;

constexpr MacAddress SampleMac = {0x00, 0x0A, 0x1B, 0x2C, 0x3D, 0x4E};
// Fills records and buffers before a decode. It is not zero, so a zero written where nothing
// should be written is noticed, and so is a zero that should have been written and was not.
constexpr std::uint8_t Untouched = 0x5A;
// A tag the decoder does not know. Reading stops there, and what was read before it still counts.
constexpr std::uint8_t Tag12 = 12;

const Bytes MacField = macField(SampleMac);

Bytes address(std::uint8_t tag, std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d)
{
    return {tag, 4, a, b, c, d};
}

// The value is the raw byte as sent. The decoder may read it as signed: 200 is expected back as
// 200 - 256 = -56.
Bytes code(std::uint8_t tag, std::uint8_t value)
{
    return {tag, 1, value};
}

Bytes discovery(std::initializer_list<Bytes> fields)
{
    return message(DiscoveryReply, join(fields));
}

// A DiscoveryReply padded so that it is exactly `size` bytes long, `last` closing it.
Bytes discoveryOfSize(std::size_t size, const Bytes& last)
{
    // The 8 is the header. With the 8-byte MAC field and the 6 bytes of a name "edge", size - 22
    // bytes of padding go between them. A size too small for header, MAC and last would wrap the
    // unsigned subtraction into a huge count.
    Bytes payload = join({MacField, Bytes(size - 8 - MacField.size() - last.size(), TagPad), last});
    return message(DiscoveryReply, payload);
}

using Quad = std::array<std::uint8_t, 4>;

// What a decoded DiscoveryReply must hold; the defaults are those of a reply
// that carries only SampleMac.
struct Expected {
    MacAddress mac = SampleMac;
    Quad ipAddress{};
    Quad subnetMask{};
    Quad gateway{};
    // Stands for a reply without a name field. A name field of length 0 gives an empty name
    // instead.
    std::string name = "(none)";
    std::string auxText;
    std::string productText;
    int productCode = 0;
    int auxCode = 0;

    // The with functions change one field in a copy and return it, so the shared Defaults stays as
    // it is and calls can be chained.
    Expected withMac(MacAddress value) const
    {
        auto e = *this;
        e.mac = value;
        return e;
    }
    Expected withIpAddress(Quad value) const
    {
        auto e = *this;
        e.ipAddress = value;
        return e;
    }
    Expected withSubnetMask(Quad value) const
    {
        auto e = *this;
        e.subnetMask = value;
        return e;
    }
    Expected withGateway(Quad value) const
    {
        auto e = *this;
        e.gateway = value;
        return e;
    }
    Expected withName(std::string value) const
    {
        auto e = *this;
        e.name = value;
        return e;
    }
    Expected withAuxText(std::string value) const
    {
        auto e = *this;
        e.auxText = value;
        return e;
    }
    Expected withProductText(std::string value) const
    {
        auto e = *this;
        e.productText = value;
        return e;
    }
    Expected withProductCode(int value) const
    {
        auto e = *this;
        e.productCode = value;
        return e;
    }
    Expected withAuxCode(int value) const
    {
        auto e = *this;
        e.auxCode = value;
        return e;
    }
};

// Must stay above DiscoveryCases, as must MacField and Long255: objects at namespace scope are
// initialised from top to bottom, and the table copies from these while it is built.
const Expected Defaults;

// The record is compared for a ResultBadReply too, because the fields read before the bad spot
// must have been stored and the others must hold their defaults.
struct DiscoveryCase {
    const char* what;
    Bytes message;
    ExchangeResult result;
    Expected record;
};

// A length byte can state no more than 255, so this is the longest text a field can carry. The
// record keeps one character less, which leaves room for the NUL.
const std::string Long255(255, 'n');

// Product codes above 16 become 0, but negative ones stay; aux codes above 127 become 0. Apart
// from addresses, fields are passed over by their length byte: a product code of length 3 takes
// the 5 and skips both 99s. In the crossing case the header declares 8 + 3 = 11 bytes, while the
// MAC and the name "crossing" need 8 + 10. In the last case the 7-byte name starts 3 bytes before
// the end of the buffer. Texts with a NUL inside need their size given, since a plain literal
// would end at the NUL.
const DiscoveryCase DiscoveryCases[] = {
    {"only a MAC", discovery({MacField}), ResultOk, Defaults},
    {"every field",
     discovery({MacField,
                address(TagIpAddress, 192, 168, 1, 20),
                address(TagSubnetMask, 255, 255, 255, 0),
                address(TagGateway, 192, 168, 1, 1),
                textField(TagName, "Hall sensor 3"),
                {TagPad},
                textField(TagAuxText, "fw 2.4.1"),
                code(TagProductCode, 5),
                code(TagAuxCode, 9),
                textField(TagIgnoredText, "ignored"),
                textField(TagProductText, "Gate controller"),
                code(TagResultFlag, 0xFF),
                textField(TagDeviceMessage, "not for discovery")}),
     ResultOk,
     Defaults.withIpAddress(Quad{192, 168, 1, 20})
         .withSubnetMask(Quad{255, 255, 255, 0})
         .withGateway(Quad{192, 168, 1, 1})
         .withName("Hall sensor 3")
         .withAuxText("fw 2.4.1")
         .withProductText("Gate controller")
         .withProductCode(5)
         .withAuxCode(9)},
    {"an empty name is not an absent one", discovery({MacField, textField(TagName, "")}), ResultOk,
     Defaults.withName("")},
    {"a 255-character name keeps 254", discovery({MacField, textField(TagName, Long255)}), ResultOk,
     Defaults.withName(std::string(254, 'n'))},
    {"a NUL ends a text", discovery({MacField, textField(TagName, std::string_view("front\0back", 10))}), ResultOk,
     Defaults.withName("front")},
    {"product code 16 stays", discovery({MacField, code(TagProductCode, 16)}), ResultOk, Defaults.withProductCode(16)},
    {"product code 17 becomes 0", discovery({MacField, code(TagProductCode, 17)}), ResultOk,
     Defaults.withProductCode(0)},
    {"product code 127 becomes 0", discovery({MacField, code(TagProductCode, 127)}), ResultOk,
     Defaults.withProductCode(0)},
    {"product code 200 reads as -56", discovery({MacField, code(TagProductCode, 200)}), ResultOk,
     Defaults.withProductCode(-56)},
    {"aux code 127 stays", discovery({MacField, code(TagAuxCode, 127)}), ResultOk, Defaults.withAuxCode(127)},
    {"aux code 128 becomes 0", discovery({MacField, code(TagAuxCode, 128)}), ResultOk, Defaults.withAuxCode(0)},
    {"aux code 255 becomes 0", discovery({MacField, code(TagAuxCode, 255)}), ResultOk, Defaults.withAuxCode(0)},
    {"an address takes six bytes whatever its length byte",
     discovery({MacField, {TagIpAddress, 2, 10, 1, 2, 3}, textField(TagName, "after")}), ResultOk,
     Defaults.withIpAddress(Quad{10, 1, 2, 3}).withName("after")},
    {"the last of two names counts", discovery({MacField, textField(TagName, "first"), textField(TagName, "second")}),
     ResultOk, Defaults.withName("second")},
    {"the last of two MACs counts", discovery({field(TagMac, {1, 2, 3, 4, 5, 6}), MacField}), ResultOk, Defaults},
    {"tag 12 stops reading; the fields before it stay",
     discovery({MacField, address(TagIpAddress, 10, 0, 0, 7), {Tag12, 0}, textField(TagName, "unread")}),
     ResultBadReply, Defaults.withIpAddress(Quad{10, 0, 0, 7})},
    {"tag 14 stops reading", discovery({MacField, {14, 1, 0}, textField(TagName, "unread")}), ResultBadReply, Defaults},
    {"tag 255 stops reading", discovery({MacField, {255}}), ResultBadReply, Defaults},
    {"only padding gives the defaults and no MAC", discovery({{TagPad, TagPad, TagPad}}), ResultOk,
     Defaults.withMac(MacAddress{})},
    {"a short MAC is padded with zeros",
     discovery({field(TagMac, {0xA1, 0xA2, 0xA3, 0xA4}), textField(TagName, "after")}), ResultOk,
     Defaults.withMac(MacAddress{0xA1, 0xA2, 0xA3, 0xA4, 0, 0}).withName("after")},
    {"a long MAC keeps six bytes and is passed over whole",
     discovery({field(TagMac, {1, 2, 3, 4, 5, 6, 7, 8}), textField(TagName, "after")}), ResultOk,
     Defaults.withMac(MacAddress{1, 2, 3, 4, 5, 6}).withName("after")},
    {"a one-byte field of length 3 takes its first byte and is passed over whole",
     discovery({MacField, {TagProductCode, 3, 5, 99, 99}, textField(TagName, "after")}), ResultOk,
     Defaults.withName("after").withProductCode(5)},
    {"a one-byte field of length 0 changes nothing",
     discovery({MacField, code(TagProductCode, 7), {TagProductCode, 0}, textField(TagName, "after")}), ResultOk,
     Defaults.withName("after").withProductCode(7)},
    {"a text running past the end", discovery({MacField, {TagName, 20, 'a', 'b', 'c'}}), ResultBadReply, Defaults},
    {"an address field cut at the very end", discovery({MacField, {TagIpAddress, 4, 10, 0}}), ResultBadReply, Defaults},
    {"a gateway one byte short at the very end", discovery({MacField, {TagGateway, 4, 10, 0, 0}}), ResultBadReply,
     Defaults},
    {"a tag without its length byte at the very end", discovery({MacField, {TagName}}), ResultBadReply, Defaults},
    {"a length beyond the bytes received",
     messageWithLength(DiscoveryReply, 40, join({MacField, textField(TagName, "kept")})), ResultBadReply,
     Defaults.withName("kept")},
    {"bytes beyond the length are not read",
     messageWithLength(DiscoveryReply, static_cast<std::uint16_t>(MacField.size()),
                       join({MacField, textField(TagName, "trailing")})),
     ResultOk, Defaults},
    {"a field crossing the declared length",
     messageWithLength(DiscoveryReply, static_cast<std::uint16_t>(MacField.size() + 3),
                       join({MacField, textField(TagName, "crossing")})),
     ResultBadReply, Defaults},
    {"a reply that fills the buffer exactly", discoveryOfSize(MessageBufferSize, textField(TagName, "edge")), ResultOk,
     Defaults.withName("edge")},
    {"a field crossing the end of the buffer", discoveryOfSize(MessageBufferSize + 4, textField(TagName, "past!")),
     ResultBadReply, Defaults},
};

// Checks a whole text field: the text, then NUL to the field's end.
void expectTextField(const char (&field)[TextFieldSize], const std::string& text, const char* which)
{
    // Keeps the copy below inside the array and leaves at least one byte for the NUL. A failed
    // ASSERT leaves this helper only; the calling test goes on.
    ASSERT_LT(text.size(), TextFieldSize);
    std::array<char, TextFieldSize> expected{};
    std::copy(text.begin(), text.end(), expected.begin());
    // Comparing the whole field and not just the string catches fill bytes left behind the text.
    // The failure message uses strnlen because a wrong field may have no NUL.
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), field))
        << which << ": " << std::string(field, strnlen(field, TextFieldSize));
}

// The record holds an address as a number whose bytes in memory are in wire order. Copying them
// out gives the same four bytes on little- and big-endian hosts, where comparing numbers would
// not.
std::array<std::uint8_t, 4> wireBytes(std::uint32_t address)
{
    std::array<std::uint8_t, 4> bytes;
    std::memcpy(bytes.data(), &address, bytes.size());
    return bytes;
}

void expectRecord(const DeviceRecord& record, const Expected& expected)
{
    // The marker has no terminator, so its length is given.
    EXPECT_EQ(std::string_view(record.marker.data(), 4), "TARQ");
    EXPECT_EQ(record.messageType, DiscoveryReply);
    // The decoder does not write this member, so it must still hold the fill.
    EXPECT_EQ(record.reserved, Untouched);
    EXPECT_EQ(record.mac, expected.mac);
    EXPECT_EQ(record.productCode, expected.productCode);
    EXPECT_EQ(record.auxCode, expected.auxCode);
    EXPECT_EQ(wireBytes(record.ipAddress), expected.ipAddress);
    EXPECT_EQ(wireBytes(record.subnetMask), expected.subnetMask);
    EXPECT_EQ(wireBytes(record.gateway), expected.gateway);
    expectTextField(record.name, expected.name, "name");
    expectTextField(record.auxText, expected.auxText, "auxText");
    expectTextField(record.productText, expected.productText, "productText");
}

// Fills the object byte by byte, padding included, so that sameBytes can compare whole records.
// This needs DeviceRecord to stay trivially copyable; a std::string member, for one, would be
// ruined by it.
DeviceRecord untouchedRecord()
{
    DeviceRecord record;
    std::memset(&record, Untouched, sizeof record);
    return record;
}

DeviceMessage untouchedDeviceMessage()
{
    DeviceMessage text;
    text.fill(static_cast<char>(Untouched));
    return text;
}

// Padding is compared too, which works because both sides start from the same fill.
bool sameBytes(const DeviceRecord& a, const DeviceRecord& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Exactly the bytes of the datagram on the heap, nothing behind them, so that
// AddressSanitizer sees a read one byte too far.
ExchangeResult decodeExactCopy(const Bytes& bytes, std::size_t size, DeviceRecord& record, DeviceMessage* text)
{
    // size must not exceed bytes.size(), as that many bytes are copied. A size of 0 is fine: the
    // array is empty and so is the span.
    auto copy = std::make_unique<std::uint8_t[]>(size);
    std::copy_n(bytes.begin(), size, copy.get());
    return decodeMessage(std::span<const std::uint8_t>(copy.get(), size), record, text);
}

TEST(DecodeTest, DiscoveryReplies)
{
    for (const auto& c : DiscoveryCases) {
        SCOPED_TRACE(c.what);
        auto record = untouchedRecord();
        auto text = untouchedDeviceMessage();
        EXPECT_EQ(decodeExactCopy(c.message, c.message.size(), record, &text), c.result);
        expectRecord(record, c.record);
        EXPECT_EQ(text, untouchedDeviceMessage()) << "a DiscoveryReply hands out no device message";

        // The receive path's view of the reply holds the same device.
        const auto device = decodeDiscoveryReply(c.message);
        // Holds for the ResultBadReply cases of this table as well: with the magic, a whole header
        // and the right type, a reply broken further on still gives a device with the fields read
        // so far.
        ASSERT_TRUE(device.has_value());
        DeviceRecord fromView = untouchedRecord();
        fillRecord(fromView, *device);
        // Whole records are compared, so a member that one of the two paths fills and the other
        // forgets fails here even if expectRecord does not look at it.
        EXPECT_TRUE(sameBytes(fromView, record));
    }
}

// Messages that are not DiscoveryReplies: the record keeps every byte but,
// for a configuration reply, its messageType.
struct OtherCase {
    const char* what;
    Bytes message;
    ExchangeResult result;
    std::optional<std::uint8_t> messageType;  // none: the record is not touched
    std::optional<std::string> deviceMessage; // none: the buffer is not touched
};

// The cases below are spread over this type and RebootReply, which are expected to follow the same
// rules.
Bytes netConfigReply(std::initializer_list<Bytes> fields)
{
    return message(NetConfigReply, join(fields));
}

Bytes rebootReply(std::initializer_list<Bytes> fields)
{
    return message(RebootReply, join(fields));
}

// All 255 characters are expected back, whereas a name of this length loses its last one.
const std::string Message255(255, 'm');

// The last result flag decides a configuration reply: 0 accepts, 0xFF refuses, and 1, 0x80 or no
// flag at all make it a bad reply. After a flag of 0, an unknown tag, a field cut short or too
// large a declared length no longer changes the result, unlike in a DiscoveryReply. The type
// counts in all its 16 bits, so 0x0102 is not taken for the reply its low byte names. A device
// message is handed out only with a refusal, and a refusal without a readable one leaves the
// buffer alone.
const OtherCase OtherCases[] = {
    {"wrong magic", withMagic(discovery({MacField}), "TARX"), ResultBadReply, {}, {}},
    {"magic in the wrong case", withMagic(netConfigReply({code(TagResultFlag, 0)}), "tarq"), ResultBadReply, {}, {}},
    {"no bytes at all", {}, ResultBadReply, {}, {}},
    {"three bytes", {'T', 'A', 'R'}, ResultBadReply, {}, {}},
    {"the magic alone", {'T', 'A', 'R', 'Q'}, ResultBadReply, {}, {}},
    {"a header one byte short", firstBytes(discovery({}), 7), ResultBadReply, {}, {}},
    {"a DiscoveryRequest", message(DiscoveryRequest, Bytes(6, 0xFF)), ResultBadReply, {}, {}},
    {"a NetConfigRequest",
     message(NetConfigRequest, join({Bytes(12, 0), Bytes(SampleMac.begin(), SampleMac.end()), {0}})),
     ResultBadReply,
     {},
     {}},
    {"a RebootRequest",
     message(RebootRequest, join({Bytes(SampleMac.begin(), SampleMac.end()), {0}})),
     ResultBadReply,
     {},
     {}},
    {"type 0", message(0, MacField), ResultBadReply, {}, {}},
    {"type 7", message(7, code(TagResultFlag, 0)), ResultBadReply, {}, {}},
    {"a type whose low byte is a reply's", message(0x0102, MacField), ResultBadReply, {}, {}},

    {"accepted", netConfigReply({code(TagResultFlag, 0)}), ResultOk, NetConfigReply, {}},
    {"accepted, then tag 12", netConfigReply({code(TagResultFlag, 0), {Tag12, 0}}), ResultOk, NetConfigReply, {}},
    {"accepted, then a field running past the end",
     netConfigReply({code(TagResultFlag, 0), {TagName, 9, 'x'}}),
     ResultOk,
     NetConfigReply,
     {}},
    {"accepted, with a length beyond the bytes received",
     messageWithLength(NetConfigReply, 30, code(TagResultFlag, 0)),
     ResultOk,
     NetConfigReply,
     {}},
    {"no result flag", netConfigReply({MacField}), ResultBadReply, NetConfigReply, {}},
    {"an empty payload", netConfigReply({}), ResultBadReply, NetConfigReply, {}},
    {"result flag 1", netConfigReply({code(TagResultFlag, 1)}), ResultBadReply, NetConfigReply, {}},
    {"result flag 0x80", netConfigReply({code(TagResultFlag, 0x80)}), ResultBadReply, NetConfigReply, {}},
    {"the flag cut off by tag 12",
     netConfigReply({{Tag12, 0}, code(TagResultFlag, 0)}),
     ResultBadReply,
     NetConfigReply,
     {}},
    {"the flag cut off at the end", netConfigReply({{TagResultFlag, 1}}), ResultBadReply, NetConfigReply, {}},
    {"the last of two flags counts",
     rebootReply({code(TagResultFlag, 0xFF), code(TagResultFlag, 0)}),
     ResultOk,
     RebootReply,
     {}},
    {"refused with a message",
     rebootReply({MacField, code(TagResultFlag, 0xFF), textField(TagDeviceMessage, "Wrong password")}), ResultRefused,
     RebootReply, "Wrong password"},
    {"refused, the message before the flag",
     netConfigReply({textField(TagDeviceMessage, "Locked"), code(TagResultFlag, 0xFF)}), ResultRefused, NetConfigReply,
     "Locked"},
    {"refused without a message", rebootReply({code(TagResultFlag, 0xFF)}), ResultRefused, RebootReply, {}},
    {"refused, the message cut off at the end",
     rebootReply({code(TagResultFlag, 0xFF), {TagDeviceMessage, 40, 'W'}}),
     ResultRefused,
     RebootReply,
     {}},
    {"refused with a 255-character message",
     rebootReply({code(TagResultFlag, 0xFF), textField(TagDeviceMessage, Message255)}), ResultRefused, RebootReply,
     Message255},
    {"refused, a NUL ends the message",
     rebootReply({code(TagResultFlag, 0xFF), textField(TagDeviceMessage, std::string_view("No\0 more", 8))}),
     ResultRefused, RebootReply, "No"},
    {"a message without refusal is not handed out",
     netConfigReply({code(TagResultFlag, 0), textField(TagDeviceMessage, "fine")}),
     ResultOk,
     NetConfigReply,
     {}},
    {"a flag of length 3 takes its first byte",
     rebootReply({{TagResultFlag, 3, 0xFF, 0, 0}}),
     ResultRefused,
     RebootReply,
     {}},
};

void expectDeviceMessage(const DeviceMessage& text, const std::optional<std::string>& expected)
{
    if (!expected) {
        EXPECT_EQ(text, untouchedDeviceMessage());
        return;
    }
    // Zeros behind the text are expected too, so fill bytes left after a short message fail. The
    // expected text must fit the buffer, as the copy does not check.
    DeviceMessage full{};
    std::copy(expected->begin(), expected->end(), full.begin());
    EXPECT_EQ(text, full);
}

TEST(DecodeTest, OtherMessages)
{
    for (const auto& c : OtherCases) {
        SCOPED_TRACE(c.what);
        auto record = untouchedRecord();
        auto text = untouchedDeviceMessage();
        EXPECT_EQ(decodeExactCopy(c.message, c.message.size(), record, &text), c.result);

        // Some of these replies carry a MAC, yet the record's mac must keep its fill: for a
        // configuration reply only messageType is written. The MAC of such a reply is read with
        // replyMac.
        auto expected = untouchedRecord();
        if (c.messageType)
            expected.messageType = *c.messageType;
        EXPECT_TRUE(sameBytes(record, expected)) << "messageType " << int(record.messageType);
        expectDeviceMessage(text, c.deviceMessage);
        EXPECT_FALSE(decodeDiscoveryReply(c.message).has_value()) << "only a DiscoveryReply is a device";
    }
}

// A caller may pass no buffer for the device's message. The result must then be the same refusal,
// with the text dropped.
TEST(DecodeTest, RefusalWithoutABufferStillRefuses)
{
    auto record = untouchedRecord();
    auto reply = rebootReply({code(TagResultFlag, 0xFF), textField(TagDeviceMessage, "Wrong password")});
    EXPECT_EQ(decodeExactCopy(reply, reply.size(), record, nullptr), ResultRefused);
}

// What must hold for whatever a decode gives, however broken the input.
void expectSoundRecord(const DeviceRecord& record)
{
    // For other types the texts and codes are whatever the caller had in the record, so there is
    // nothing to hold them to.
    if (record.messageType != DiscoveryReply)
        return;
    for (const char* text : {record.name, record.auxText, record.productText})
        EXPECT_NE(std::memchr(text, 0, TextFieldSize), nullptr);
    // Upper bounds only: a product code may be negative, as 200 read as -56 shows.
    EXPECT_LE(record.auxCode, 127);
    EXPECT_LE(record.productCode, 16);
}

// Every good reply of the tables, cut short at every byte.
TEST(DecodeTest, EveryCutOfAGoodReplyDecodesSafely)
{
    // Holds pointers and not copies; the tables live as long as the program. Refused replies count
    // as good here, since they were read in full.
    std::vector<std::pair<const char*, const Bytes*>> samples;
    for (const auto& c : DiscoveryCases)
        if (c.result == ResultOk)
            samples.emplace_back(c.what, &c.message);
    for (const auto& c : OtherCases)
        if (c.result != ResultBadReply)
            samples.emplace_back(c.what, &c.message);

    for (const auto& [what, bytes] : samples) {
        SCOPED_TRACE(what);
        // Read from the whole message, because a cut may take the header away and the declared
        // length is needed for every cut.
        const auto header = readHeader(*bytes);
        ASSERT_TRUE(header);
        // Starts at an empty datagram and stops one byte short of the whole message, which the
        // table tests already decode.
        for (std::size_t size = 0; size < bytes->size(); ++size) {
            SCOPED_TRACE("cut at " + std::to_string(size));
            // Zeroed here and not filled with 0x5A: the check at the end looks for a NUL in the
            // message buffer, and a cut that yields no message leaves that buffer untouched.
            DeviceRecord record{};
            DeviceMessage text{};
            auto result = decodeExactCopy(*bytes, size, record, &text);
            // The result may differ from that of the whole reply. With the flags 0xFF and then 0,
            // a cut at byte 11 keeps the 8-byte header and the first flag, which turns acceptance
            // into refusal.
            EXPECT_TRUE(result == ResultOk || result == ResultBadReply || result == ResultRefused);
            // A DiscoveryReply of which less arrived than its header promised.
            if (header->type == DiscoveryReply && size < HeaderSize + header->length) {
                // The limit is the declared length and not the size of the sample. Where bytes
                // trail behind the declared payload, a cut among them loses nothing and the reply
                // may still be good.
                EXPECT_EQ(result, ResultBadReply);
            }
            expectSoundRecord(record);
            EXPECT_NE(std::memchr(text.data(), 0, text.size()), nullptr);
        }
    }
}

struct MacCase {
    const char* what;
    Bytes message;
    std::optional<MacAddress> mac;
};

TEST(DecodeTest, ReplyMac)
{
    // A MAC read before an unknown tag counts, one behind it does not. The cut-off case is 8 + 8 -
    // 1 = 15 bytes long and lacks the last MAC byte, so it gives none, while a field that itself
    // declares two bytes is padded with zeros. The request's payload begins like a MAC field on
    // purpose: a reader that ignored the type would find an address in it.
    const MacCase cases[] = {
        {"a DiscoveryReply", discovery({code(TagProductCode, 3), MacField}), SampleMac},
        {"a configuration reply", netConfigReply({MacField, code(TagResultFlag, 0)}), SampleMac},
        {"the last of two", rebootReply({field(TagMac, {9, 9, 9, 9, 9, 9}), MacField}), SampleMac},
        {"a short one", rebootReply({field(TagMac, {7, 7})}), MacAddress{7, 7, 0, 0, 0, 0}},
        {"one before tag 12", discovery({MacField, {Tag12, 0}, field(TagMac, {1, 1, 1, 1, 1, 1})}), SampleMac},
        {"none", discovery({textField(TagName, "anonymous")}), std::nullopt},
        {"one after tag 12", discovery({{Tag12, 0}, MacField}), std::nullopt},
        {"one cut off at the end", firstBytes(discovery({MacField}), 8 + MacField.size() - 1), std::nullopt},
        {"wrong magic", withMagic(discovery({MacField}), "QRAT"), std::nullopt},
        {"a request, whose payload is not tagged", message(RebootRequest, join({{TagMac, 6}, MacField})), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(replyMac(c.message), c.mac);
    }
}

TEST(DecodeTest, MessageTypeNeedsTheMagicAndAWholeHeader)
{
    const auto reply = netConfigReply({code(TagResultFlag, 0)});
    EXPECT_EQ(messageType(reply), NetConfigReply);
    // A type that no message here uses is still reported, in both its bytes; judging it is left to
    // the caller.
    EXPECT_EQ(messageType(message(0x0102, {})), 0x0102);
    // Eight bytes are the header alone. Its length still promises the three bytes of the flag, and
    // that must not matter.
    EXPECT_EQ(messageType(firstBytes(reply, 8)), NetConfigReply) << "the payload plays no part";
    // One byte less and the header is incomplete, so there is no type, although the magic is
    // whole.
    EXPECT_EQ(messageType(firstBytes(reply, 7)), std::nullopt);
    EXPECT_EQ(messageType(withMagic(reply, "TARP")), std::nullopt);
}

} // namespace
} // namespace quillmere
