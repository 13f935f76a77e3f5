/*
 * Feeds datagrams to parseRequest and checks which alternative of its result comes back: a
 * ParsedRequest for a well-formed request, a string for a datagram to be ignored. Well-formed
 * requests are made with the program's builders and compared field by field, while the malformed
 * ones are spelled out byte by byte because the builders do not produce them.
 */
#include <string>
#include <vector>

#include <arpa/inet.h>

#include <gtest/gtest.h>

#include "tools/devsim/request_parser.h"

namespace quillmere::devsim {
namespace {

// Requests come from the program's own builders: the device side reads what
// the program writes.

std::vector<std::uint8_t> built(std::size_t (*build)(std::span<std::uint8_t>))
{
    MessageBuffer buffer{};
    // The builder returns how many bytes it wrote and only those are copied, so the parser gets a
    // datagram of exact size without the zero-filled rest of the buffer.
    return {buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(build(buffer))};
}

TEST(RequestParser, ReadsTheDiscoveryRequest)
{
    const auto parsed = parseRequest(built(buildDiscoveryRequest));
    ASSERT_TRUE(std::holds_alternative<ParsedRequest>(parsed));
    EXPECT_EQ(std::get<ParsedRequest>(parsed).type, DiscoveryRequest);
    EXPECT_EQ(std::get<ParsedRequest>(parsed).mac, AllDevices);
}

TEST(RequestParser, ReadsNetConfigAndRebootRequests)
{
    const NetConfigSettings settings{htonl(0x7F00050A), htonl(0xFF000000), htonl(0x7F000001), {0x02, 0, 0, 0, 0, 1}};
    // Lengths 0, 4 and 127 cover an empty password, a short one and a long one; the trace shows
    // the length, so a failure names its case.
    for (const std::string& password : {std::string(), std::string("qhzt"), std::string(127, 'x')}) {
        SCOPED_TRACE(password.size());
        MessageBuffer buffer{};
        std::size_t size = buildNetConfigRequest(buffer, settings, password);
        auto parsed = parseRequest({buffer.data(), size});
        ASSERT_TRUE(std::holds_alternative<ParsedRequest>(parsed));
        // This refers into parsed, which the reboot half below assigns anew, so config must not be
        // used after that.
        const ParsedRequest& config = std::get<ParsedRequest>(parsed);
        EXPECT_EQ(config.type, NetConfigRequest);
        EXPECT_EQ(config.ipAddress, settings.ipAddress);
        EXPECT_EQ(config.subnetMask, settings.subnetMask);
        EXPECT_EQ(config.gateway, settings.gateway);
        EXPECT_EQ(config.mac, settings.mac);
        EXPECT_EQ(config.password, password);

        // The buffer still holds the longer configuration request. Passing exactly size bytes
        // keeps its tail out of the reboot request.
        size = buildRebootRequest(buffer, settings.mac, password);
        parsed = parseRequest({buffer.data(), size});
        ASSERT_TRUE(std::holds_alternative<ParsedRequest>(parsed));
        EXPECT_EQ(std::get<ParsedRequest>(parsed).type, RebootRequest);
        EXPECT_EQ(std::get<ParsedRequest>(parsed).mac, settings.mac);
        EXPECT_EQ(std::get<ParsedRequest>(parsed).password, password);
    }
}

TEST(RequestParser, IgnoresWhatADeviceCannotTrust)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // The layout is a four-byte marker, a two-byte type, a two-byte payload length and the
    // payload. In the reboot case the length 8 matches the eight bytes present, but after the six
    // MAC bytes the password claims 5 characters and only one follows, so checking the outer
    // length alone would not catch it.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"short header", {'T', 'A', 'R', 'Q', 0, 1}},
        {"wrong magic", {'T', 'A', 'R', 'X', 0, 1, 0, 6, 255, 255, 255, 255, 255, 255}},
        {"a reply type", {'T', 'A', 'R', 'Q', 0, 2, 0, 0}},
        {"unknown type", {'T', 'A', 'R', 'Q', 0, 9, 0, 0}},
        {"payload shorter than length", {'T', 'A', 'R', 'Q', 0, 1, 0, 6, 255, 255, 255}},
        {"discovery payload too short", {'T', 'A', 'R', 'Q', 0, 1, 0, 2, 255, 255}},
        {"reboot password past payload", {'T', 'A', 'R', 'Q', 0, 5, 0, 8, 2, 0, 0, 0, 0, 1, 5, 'q'}},
        {"netconfig too short", {'T', 'A', 'R', 'Q', 0, 3, 0, 4, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(std::holds_alternative<std::string>(parseRequest(c.bytes)));
    }
}

} // namespace
} // namespace quillmere::devsim
