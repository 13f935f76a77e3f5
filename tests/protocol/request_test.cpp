#include "protocol/message.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/message_bytes.h"

namespace quillmere {
namespace {

using test::Bytes;
using test::join;
using test::textBytes;

constexpr MacAddress DeviceMac = {0x00, 0x0A, 0x1B, 0xFF, 0x80, 0x7F};
constexpr std::uint8_t Unwritten = 0xAA;

// An address as a host holds it in network byte order: these bytes, in this order.
std::uint32_t networkOrder(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d)
{
    const std::uint8_t bytes[4] = {a, b, c, d};
    std::uint32_t address;
    std::memcpy(&address, bytes, sizeof address);
    return address;
}

Bytes built(std::size_t size, const MessageBuffer& buffer)
{
    return Bytes(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(size));
}

MessageBuffer unwrittenBuffer()
{
    MessageBuffer buffer;
    buffer.fill(Unwritten);
    return buffer;
}

TEST(RequestTest, DiscoveryRequestIsTheFourteenBytes)
{
    auto buffer = unwrittenBuffer();
    auto size = buildDiscoveryRequest(buffer);
    EXPECT_EQ(built(size, buffer),
              (Bytes{'T', 'A', 'R', 'Q', 0x00, 0x01, 0x00, 0x06, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(buffer[size], Unwritten);
}

struct PasswordCase {
    std::string password;
    std::uint8_t netConfigLength;
    std::uint8_t rebootLength;
};

const PasswordCase PasswordCases[] = {
    {"", 19, 7},
    {"abc", 22, 10},
    {std::string(MaxPasswordLength, 'p'), 19 + 127, 7 + 127},
};

TEST(RequestTest, NetConfigRequestLayout)
{
    const NetConfigSettings settings{networkOrder(192, 168, 1, 20), networkOrder(255, 255, 255, 0),
                                     networkOrder(192, 168, 1, 254), DeviceMac};
    for (const auto& c : PasswordCases) {
        SCOPED_TRACE("password of " + std::to_string(c.password.size()) + " characters");
        auto buffer = unwrittenBuffer();
        auto size = buildNetConfigRequest(buffer, settings, c.password);
        const Bytes expected = join({
            {'T', 'A', 'R', 'Q', 0x00, 0x03, 0x00, c.netConfigLength},
            {192, 168, 1, 20, 255, 255, 255, 0, 192, 168, 1, 254},
            {0x00, 0x0A, 0x1B, 0xFF, 0x80, 0x7F},
            {static_cast<std::uint8_t>(c.password.size())},
            textBytes(c.password),
        });
        EXPECT_EQ(size, 8u + c.netConfigLength);
        EXPECT_EQ(built(size, buffer), expected);
        EXPECT_EQ(buffer[size], Unwritten) << "no terminator or padding is sent";
    }
}

TEST(RequestTest, RebootRequestLayout)
{
    for (const auto& c : PasswordCases) {
        SCOPED_TRACE("password of " + std::to_string(c.password.size()) + " characters");
        auto buffer = unwrittenBuffer();
        auto size = buildRebootRequest(buffer, DeviceMac, c.password);
        const Bytes expected = join({
            {'T', 'A', 'R', 'Q', 0x00, 0x05, 0x00, c.rebootLength},
            {0x00, 0x0A, 0x1B, 0xFF, 0x80, 0x7F},
            {static_cast<std::uint8_t>(c.password.size())},
            textBytes(c.password),
        });
        EXPECT_EQ(size, 8u + c.rebootLength);
        EXPECT_EQ(built(size, buffer), expected);
        EXPECT_EQ(buffer[size], Unwritten);
    }
}

TEST(RequestTest, RefusedRequestsWriteNothing)
{
    const std::string tooLong(MaxPasswordLength + 1, 'p');
    const NetConfigSettings settings{networkOrder(10, 0, 0, 2), networkOrder(255, 0, 0, 0), 0, DeviceMac};
    std::array<std::uint8_t, 29> small; // one byte short of a NetConfigRequest with "abc"
    small.fill(Unwritten);
    auto buffer = unwrittenBuffer();

    EXPECT_EQ(buildNetConfigRequest(buffer, settings, tooLong), 0u);
    EXPECT_EQ(buildRebootRequest(buffer, DeviceMac, tooLong), 0u);
    EXPECT_EQ(buildNetConfigRequest(small, settings, "abc"), 0u);
    EXPECT_EQ(buildDiscoveryRequest(std::span(small).first(13)), 0u);
    EXPECT_EQ(buildRebootRequest(std::span(small).first(9), DeviceMac, "abc"), 0u);

    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](auto b) { return b == Unwritten; }));
    EXPECT_TRUE(std::all_of(small.begin(), small.end(), [](auto b) { return b == Unwritten; }));

    // Exactly enough room is enough.
    EXPECT_EQ(buildNetConfigRequest(small, settings, "ab"), small.size());
}

} // namespace
} // namespace quillmere
