/*
 * Checks on real interfaces that the choice of adapter decides where traffic goes. deviceOn()
 * makes receivers that each join the group on one link, senders pick an adapter by its local
 * address, and heardBy() collects what arrived at a receiver. Other tests confirm the addresses
 * the rest depend on, send a reply back by unicast and let a TCP attempt run into its time-out.
 * The fixture demands the isolated network first, because the addresses and link names exist in
 * that setup.
 */
#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include "platform/ipv4.h"
#include "platform/socket.h"
#include "tests/support/isolation.h"

namespace quillmere::platform {
namespace {

using namespace std::chrono_literals;

constexpr std::uint16_t Port = 2362;

// A malformed text is recorded as a failure but does not stop the caller, which goes on with
// 0.0.0.0.
std::uint32_t address(const char* text)
{
    const auto value = networkOrderFromDottedQuad(text);
    EXPECT_TRUE(value.has_value()) << text;
    return value.value_or(0);
}

// A device as the harness's header describes it: hears the group only on the
// peer link of one adapter.
Socket deviceOn(const char* link)
{
    Socket socket = createUdpSocket();
    const int on = 1;
    const int off = 0;
    // Must come before the bind: several devices hold the same port at once in one test.
    EXPECT_EQ(setsockopt(socket.descriptor(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on), 0);
    EXPECT_EQ(bindTo(socket, 0, Port), 0);
    // By default Linux hands a socket bound to the wildcard address the datagrams of groups that
    // other sockets have joined. With this off, the socket hears just its own membership, without
    // which the devices could not be told apart.
    EXPECT_EQ(setsockopt(socket.descriptor(), IPPROTO_IP, IP_MULTICAST_ALL, &off, sizeof off), 0);
    ip_mreqn join{};
    join.imr_multiaddr.s_addr = address("224.0.5.128");
    // The link is chosen by index, not by address. An unknown name gives 0, which would leave the
    // choice to the kernel, hence the check below.
    join.imr_ifindex = static_cast<int>(if_nametoindex(link));
    EXPECT_NE(join.imr_ifindex, 0) << link;
    EXPECT_EQ(setsockopt(socket.descriptor(), IPPROTO_IP, IP_ADD_MEMBERSHIP, &join, sizeof join), 0);
    return socket;
}

// Empties the socket and returns its datagrams in order of arrival. It ends after 100 ms of
// silence, so a device that hears nothing costs one such wait.
std::vector<std::string> heardBy(Socket& device)
{
    std::vector<std::string> heard;
    std::array<std::uint8_t, 64> buffer{};
    while (waitReadable(device, 100ms) > 0) {
        const long size = receive(device, buffer);
        heard.emplace_back(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(size));
    }
    return heard;
}

class Adapters : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::requireIsolatedNetwork(); }
};

TEST_F(Adapters, TheNamespaceHasExactlyTwoNonLoopbackAddressesInOrder)
{
    ifaddrs* list = nullptr;
    ASSERT_EQ(getifaddrs(&list), 0);
    std::vector<std::string> found;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // An interface without an address has a null ifa_addr, so that test has to come before the
        // family is read.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || (entry->ifa_flags & IFF_LOOPBACK)
            || !(entry->ifa_flags & IFF_UP))
            continue;
        found.push_back(
            dottedQuadFromNetworkOrder(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr));
    }
    // The texts in found are copies and outlive the list.
    freeifaddrs(list);
    EXPECT_EQ(found, (std::vector<std::string>{"10.50.0.2", "10.60.0.2"}));
}

TEST_F(Adapters, EachAdaptersMulticastReachesOnlyTheDeviceBehindIt)
{
    Socket behindA = deviceOn("qa1");
    Socket behindB = deviceOn("qb1");
    Socket onLoopback = deviceOn("lo");

    struct Sender {
        const char* local; // nullptr: unbound, the system's choice
        std::string text;
    };
    // Three senders use the same group and port and differ just in how the outgoing interface is
    // chosen. The unbound one is expected on loopback.
    for (const Sender& s : {Sender{"10.50.0.2", "via A"}, Sender{"10.60.0.2", "via B"}, Sender{nullptr, "unbound"}}) {
        Socket sender = createUdpSocket();
        if (s.local) {
            ASSERT_EQ(bindTo(sender, address(s.local), 0), 0);
            ASSERT_EQ(setMulticastInterface(sender, address(s.local)), 0);
        }
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(s.text.data());
        ASSERT_GT(sendTo(sender, {bytes, s.text.size()}, address("224.0.5.128"), Port), 0);
    }

    // Comparing whole lists proves both halves: the right text arrived once, and the other two did
    // not.
    EXPECT_EQ(heardBy(behindA), std::vector<std::string>{"via A"});
    EXPECT_EQ(heardBy(behindB), std::vector<std::string>{"via B"});
    EXPECT_EQ(heardBy(onLoopback), std::vector<std::string>{"unbound"});
}

TEST_F(Adapters, ADeviceBehindAnAdapterReachesTheSenderByUnicast)
{
    Socket device = deviceOn("qa1");
    Socket sender = createUdpSocket();
    // Port 0 lets the system pick one; the device learns it from the request.
    ASSERT_EQ(bindTo(sender, address("10.50.0.2"), 0), 0);
    ASSERT_EQ(setMulticastInterface(sender, address("10.50.0.2")), 0);
    const std::array<std::uint8_t, 3> request = {'r', 'e', 'q'};
    ASSERT_EQ(sendTo(sender, request, address("224.0.5.128"), Port), 3);

    ASSERT_GT(waitReadable(device, 1s), 0);
    std::array<std::uint8_t, 16> buffer{};
    sockaddr_in from{};
    socklen_t size = sizeof from;
    ASSERT_EQ(recvfrom(device.descriptor(), buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &size),
              3);
    EXPECT_EQ(from.sin_addr.s_addr, address("10.50.0.2"));
    const std::array<std::uint8_t, 5> reply = {'r', 'e', 'p', 'l', 'y'};
    // sendTo() takes the address in network order but the port in host order, so the port alone is
    // converted.
    ASSERT_EQ(sendTo(device, reply, from.sin_addr.s_addr, ntohs(from.sin_port)), 5);

    ASSERT_GT(waitReadable(sender, 1s), 0);
    EXPECT_EQ(receive(sender, buffer), 5);
}

TEST_F(Adapters, AProbeBoundToAnAdapterTimesOutAtTheSilentAddress)
{
    Socket socket = createTcpSocket();
    ASSERT_EQ(bindTo(socket, address("10.60.0.2"), 0), 0);
    // The 200 ms limit is connectTo()'s own; the system by itself would keep trying far longer.
    EXPECT_EQ(connectTo(socket, address("10.98.0.5"), 80, 200ms), -1);
    EXPECT_EQ(lastSocketError(), ETIMEDOUT);
}

} // namespace
} // namespace quillmere::platform
