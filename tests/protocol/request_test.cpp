/*
 * Compares the requests the three build functions produce, byte for byte, with expected messages.
 * Buffers start out filled with Unwritten, so the tests can tell whether a builder touched the
 * byte after its message or, when it refuses with a size of 0, wrote anything at all. The two
 * requests that end in a password share one table, whose lambdas give their builders a common
 * signature.
 */
#include "protocol/message.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "tests/support/message_bytes.h"

namespace quillmere {
namespace {

using test::Bytes;
using test::join;
using test::textBytes;

constexpr MacAddress DeviceMac = {0x00, 0x0A, 0x1B, 0xFF, 0x80, 0x7F};
// Not zero, so that a stray terminator or zero padding would show as a change.
constexpr std::uint8_t Unwritten = 0xAA;

// An address as a host holds it in network byte order: these bytes, in this order.
std::uint32_t networkOrder(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d)
{
    const std::uint8_t bytes[4] = {a, b, c, d};
    std::uint32_t address;
    // Copying keeps the bytes in the given order in memory on any host, whereas putting the number
    // together with shifts would depend on the host's byte order.
    std::memcpy(&address, bytes, sizeof address);
    return address;
}

// The message itself, without the untouched rest of the buffer; `size` must not exceed the
// buffer's.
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

const NetConfigSettings Settings{networkOrder(192, 168, 1, 20), networkOrder(255, 255, 255, 0),
                                 networkOrder(192, 168, 1, 254), DeviceMac};

// The requests that end in a password: the fields before it and the length
// they announce without it.
struct PasswordRequest {
    const char* what;
    // A plain function pointer, so the lambdas below cannot capture; they reach Settings and
    // DeviceMac because those are at namespace scope.
    std::size_t (*build)(std::span<std::uint8_t> buffer, std::string_view password);
    std::uint8_t type;
    // Includes the password's own length byte: 12 address bytes, 6 MAC bytes and 1 make 19 for
    // NetConfigRequest, 6 and 1 make 7 for RebootRequest.
    std::uint8_t lengthWithoutPassword;
    Bytes fieldsBeforePassword;
};

const PasswordRequest PasswordRequests[] = {
    {"NetConfigRequest",
     [](std::span<std::uint8_t> buffer, std::string_view password) {
         return buildNetConfigRequest(buffer, Settings, password);
     },
     0x03, 19, join({{192, 168, 1, 20, 255, 255, 255, 0, 192, 168, 1, 254}, {0x00, 0x0A, 0x1B, 0xFF, 0x80, 0x7F}})},
    {"RebootRequest",
     [](std::span<std::uint8_t> buffer, std::string_view password) {
         return buildRebootRequest(buffer, DeviceMac, password);
     },
     0x05,
     7,
     {0x00, 0x0A, 0x1B, 0xFF, 0x80, 0x7F}},
};

TEST(RequestTest, PasswordRequestLayouts)
{
    const std::string passwords[] = {"", "abc", std::string(MaxPasswordLength, 'p')};
    for (const auto& request : PasswordRequests) {
        for (const auto& password : passwords) {
            SCOPED_TRACE(std::string(request.what) + ", password of " + std::to_string(password.size())
                         + " characters");
            auto buffer = unwrittenBuffer();
            const auto size = request.build(buffer, password);
            // The expected header has a fixed 0x00 as the high byte of the length, so this sum has
            // to stay within 255. For a RebootRequest with "abc" it is 7 + 3 = 10, and the whole
            // message is 18 bytes.
            const auto length = static_cast<std::uint8_t>(request.lengthWithoutPassword + password.size());
            const Bytes expected = join({
                {'T', 'A', 'R', 'Q', 0x00, request.type, 0x00, length},
                request.fieldsBeforePassword,
                {static_cast<std::uint8_t>(password.size())},
                textBytes(password),
            });
            EXPECT_EQ(size, 8u + length);
            EXPECT_EQ(built(size, buffer), expected);
            EXPECT_EQ(buffer[size], Unwritten) << "no terminator or padding is sent";
        }
    }
}

TEST(RequestTest, RefusedRequestsWriteNothing)
{
    const std::string tooLong(MaxPasswordLength + 1, 'p');
    const NetConfigSettings settings{networkOrder(10, 0, 0, 2), networkOrder(255, 0, 0, 0), 0, DeviceMac};
    // 8 header bytes + 19 + 3 would be 30. With "ab" the message is exactly 29, which the last
    // check uses.
    std::array<std::uint8_t, 29> small; // one byte short of a NetConfigRequest with "abc"
    small.fill(Unwritten);
    auto buffer = unwrittenBuffer();

    EXPECT_EQ(buildNetConfigRequest(buffer, settings, tooLong), 0u);
    EXPECT_EQ(buildRebootRequest(buffer, DeviceMac, tooLong), 0u);
    EXPECT_EQ(buildNetConfigRequest(small, settings, "abc"), 0u);
    // The discovery request needs 14 bytes, so this is one short.
    EXPECT_EQ(buildDiscoveryRequest(std::span(small).first(13)), 0u);
    // Room for the header and one byte more, where 18 are needed.
    EXPECT_EQ(buildRebootRequest(std::span(small).first(9), DeviceMac, "abc"), 0u);

    // Has to come before the successful build below, which fills `small`.
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](auto b) { return b == Unwritten; }));
    EXPECT_TRUE(std::all_of(small.begin(), small.end(), [](auto b) { return b == Unwritten; }));

    // Exactly enough room is enough.
    EXPECT_EQ(buildNetConfigRequest(small, settings, "ab"), small.size());
}

} // namespace
} // namespace quillmere
