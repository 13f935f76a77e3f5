#include <array>
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "platform/socket.h"

namespace quillmere::platform {
namespace {

struct ParseCase {
    const char* text;
    bool accepted;
    std::array<std::uint8_t, 4> bytes;  // wire order, when accepted
};

// Strict: four decimal fields 0..255, nothing around them. A leading zero is
// refused because the classic parsers read "010" as octal eight; guessing
// either way would give a device a wrong address without a word.
constexpr ParseCase parseCases[] = {
    {"192.168.1.10", true, {192, 168, 1, 10}},
    {"0.0.0.0", true, {0, 0, 0, 0}},
    {"255.255.255.255", true, {255, 255, 255, 255}},
    {"127.0.5.10", true, {127, 0, 5, 10}},
    {"10.0.0.0", true, {10, 0, 0, 0}},
    {"300.1.2.3", false, {}},
    {"256.1.2.3", false, {}},
    {"1.2.3", false, {}},
    {"1.2.3.4.5", false, {}},
    {" 1.2.3.4", false, {}},
    {"1.2.3.4 ", false, {}},
    {"1.2.3.4\n", false, {}},
    {"01.2.3.4", false, {}},
    {"1.2.3.010", false, {}},
    {"00.1.2.3", false, {}},
    {"0001.2.3.4", false, {}},
    {"1..3.4", false, {}},
    {".1.2.3", false, {}},
    {"1.2.3.", false, {}},
    {"", false, {}},
    {"1.2.3.-4", false, {}},
    {"+1.2.3.4", false, {}},
    {"0x1.2.3.4", false, {}},
    {"1.2.3.4a", false, {}},
    {"1,2,3,4", false, {}},
    {"16909060", false, {}},
    {"1.2.3.4/24", false, {}},
};

TEST(DottedQuad, ParsesOnlyFourPlainDecimalFields)
{
    for (const auto& c : parseCases) {
        SCOPED_TRACE(c.text);
        // A value no accepted case yields, so a partial write by a refused parse shows up below.
        std::uint32_t address = 0xDEADBEEF;
        ASSERT_EQ(parseDottedQuad(c.text, address), c.accepted);
        if (c.accepted) {
            std::array<std::uint8_t, 4> bytes{};
            // The bytes are read as they lie in memory, so the check is the same on little- and
            // big-endian hosts.
            std::memcpy(bytes.data(), &address, 4);
            EXPECT_EQ(bytes, c.bytes);
        } else {
            EXPECT_EQ(address, 0xDEADBEEFu) << "a refused text must leave the address alone";
        }
    }
}

TEST(DottedQuad, NullTextIsRefused)
{
    std::uint32_t address = 7;
    EXPECT_FALSE(parseDottedQuad(nullptr, address));
    EXPECT_EQ(address, 7u);
}

TEST(DottedQuad, FormatsAndParsesBackTheSameAddress)
{
    for (const char* text : {"0.0.0.0", "255.255.255.255", "192.168.1.10", "10.50.0.2", "1.22.133.4"}) {
        SCOPED_TRACE(text);
        std::uint32_t address = 0;
        ASSERT_TRUE(parseDottedQuad(text, address));
        char buffer[16];
        EXPECT_STREQ(formatDottedQuad(address, buffer), text);
        // Compares pointers: the result is the caller's own buffer and lives as long as it does.
        EXPECT_EQ(formatDottedQuad(address, buffer), buffer);
    }
}

TEST(DottedQuad, FormatTakesTheAddressInWireOrder)
{
    const std::array<std::uint8_t, 4> bytes = {192, 168, 1, 10};
    std::uint32_t address = 0;
    std::memcpy(&address, bytes.data(), 4);
    char buffer[16];
    EXPECT_STREQ(formatDottedQuad(address, buffer), "192.168.1.10");
}

} // namespace
} // namespace quillmere::platform
