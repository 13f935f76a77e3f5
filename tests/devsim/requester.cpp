/*
 * Wraps one UDP socket with which a test sends requests to the discovery group and gathers the
 * replies, which come back to the same socket. Failures are recorded with EXPECT and the calls
 * carry on, so a broken socket shows up as test failures and not as an exception or an early
 * return.
 */
#include "tests/devsim/requester.h"

#include <gtest/gtest.h>

#include "platform/ipv4.h"

namespace quillmere::devsim {

std::uint32_t address(const char* dottedQuad)
{
    const auto value = platform::networkOrderFromDottedQuad(dottedQuad);
    EXPECT_TRUE(value.has_value()) << dottedQuad;
    // A text that does not parse fails the test but still yields 0, so callers need no check of
    // their own.
    return value.value_or(0);
}

Requester::Requester(const char* localAddress) : socket_(platform::createUdpSocket())
{
    EXPECT_TRUE(socket_.valid());
    // Bursts of thousands of replies must not overflow the default queue.
    EXPECT_EQ(platform::setReceiveBufferSize(socket_, 16 << 20), 0);
    // Port 0 lets the system choose a free port, so several requesters can exist at once.
    if (localAddress) {
        EXPECT_EQ(platform::bindTo(socket_, address(localAddress), 0), 0);
        EXPECT_EQ(platform::setMulticastInterface(socket_, address(localAddress)), 0);
    }
}

void Requester::send(std::span<const std::uint8_t> request)
{
    EXPECT_EQ(platform::sendTo(socket_, request, address(DiscoveryGroup), DiscoveryPort),
              static_cast<long>(request.size()));
}

void Requester::sendDiscovery()
{
    MessageBuffer buffer{};
    send({buffer.data(), buildDiscoveryRequest(buffer)});
}

void Requester::sendNetConfig(const NetConfigSettings& settings, std::string_view password)
{
    MessageBuffer buffer{};
    send({buffer.data(), buildNetConfigRequest(buffer, settings, password)});
}

void Requester::sendReboot(const MacAddress& mac, std::string_view password)
{
    MessageBuffer buffer{};
    send({buffer.data(), buildRebootRequest(buffer, mac, password)});
}

std::optional<Datagram> Requester::next(std::chrono::milliseconds wait)
{
    if (platform::waitReadable(socket_, wait) <= 0)
        return std::nullopt;
    MessageBuffer buffer{};
    const long size = platform::receive(socket_, buffer);
    // Size 0 is a valid empty datagram, so only a negative size counts as none.
    if (size < 0)
        return std::nullopt;
    return Datagram(buffer.begin(), buffer.begin() + size);
}

std::vector<Datagram> Requester::collect(std::chrono::milliseconds quiet)
{
    std::vector<Datagram> all;
    // The quiet time starts anew after each datagram: a steady stream keeps this loop going, and
    // every call takes at least `quiet`.
    while (auto datagram = next(quiet))
        all.push_back(std::move(*datagram));
    return all;
}

} // namespace quillmere::devsim
