/*
 * Runs the socket wrappers over real loopback and isolated-network traffic: datagrams, multicast,
 * buffer sizes, batches, waits and TCP connects. Each group of tests is an alias of NetworkTest,
 * which demands the isolated network and then starts the socket library before the group's first
 * test. Small helpers make bound sockets, listeners and byte views. Time limits are checked from
 * both sides: a call that should time out must not return early, and one that has its answer must
 * return long before its limit.
 */
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include "platform/datagram_batch.h"
#include "platform/ipv4.h"
#include "platform/socket.h"
#include "platform/socket_seam.h"
#include "tests/support/isolation.h"

namespace quillmere::platform {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Set up by tests/netns/run-isolated: refuses at once, and never answers.
constexpr char RefusingAddress[] = "127.0.0.1";
constexpr char SilentAddress[] = "10.98.0.5";

// The system's own codes for the failures these tests cause.
#ifdef _WIN32
constexpr int Refused = WSAECONNREFUSED;
constexpr int TimedOut = WSAETIMEDOUT;
constexpr int Unreachable = WSAENETUNREACH;
constexpr int NotASocket = WSAENOTSOCK;
using NativeHandle = SOCKET;
// Wine binds a datagram socket to the interface of its address, not to the
// address, so its datagrams leave from the interface's first address.
constexpr char SenderAddress[] = "127.0.0.1";
#else
constexpr int Refused = ECONNREFUSED;
constexpr int TimedOut = ETIMEDOUT;
constexpr int Unreachable = ENETUNREACH;
constexpr int NotASocket = EBADF;
using NativeHandle = int;
constexpr char SenderAddress[] = "127.0.7.7";
#endif

// The wrapper keeps the descriptor in its own type on both systems; the system calls made directly
// in these tests need the native one.
NativeHandle native(const Socket& socket)
{
    return static_cast<NativeHandle>(socket.descriptor());
}

std::uint32_t address(const char* text)
{
    const auto value = networkOrderFromDottedQuad(text);
    EXPECT_TRUE(value.has_value()) << text;
    return value.value_or(0);
}

// Borrows the text without its terminator, so "hello" is 5 bytes and "" is an empty datagram.
std::span<const std::uint8_t> bytesOf(const char* text)
{
    return {reinterpret_cast<const std::uint8_t*>(text), std::strlen(text)};
}

// Port 0 lets the system choose. A failed bind is recorded, but the socket is still returned.
Socket boundUdp(const char* local, std::uint16_t port)
{
    Socket socket = createUdpSocket();
    EXPECT_TRUE(socket.valid());
    EXPECT_EQ(bindTo(socket, address(local), port), 0) << lastSocketError();
    return socket;
}

class NetworkTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        test::requireIsolatedNetwork();
        ASSERT_EQ(startSocketLibrary(), 0);
    }
};

using UdpSocket = NetworkTest;

TEST_F(UdpSocket, SendsAndReceivesOneDatagramWithItsSender)
{
    Socket receiver = boundUdp("127.0.0.1", 40001);
    Socket sender = boundUdp(SenderAddress, 0);
    ASSERT_EQ(sendTo(sender, bytesOf("hello"), address("127.0.0.1"), 40001), 5);

    ASSERT_GT(waitReadable(receiver, 1s), 0);
    std::array<std::uint8_t, 64> buffer{};
    std::uint32_t from = 0;
    ASSERT_EQ(receive(receiver, buffer, &from), 5);
    EXPECT_EQ(std::memcmp(buffer.data(), "hello", 5), 0);
    EXPECT_EQ(from, address(SenderAddress));
}

TEST_F(UdpSocket, DiscardWaitingDropsWholeDatagramsUpToItsLimitAndNeverWaits)
{
    Socket receiver = boundUdp("127.0.0.1", 40009);
    Socket sender = createUdpSocket();
    // The first text is long on purpose: if the call counted reads or bytes and not datagrams, the
    // numbers below would not fit.
    for (const char* text : {"first, long enough to need more than one byte", "second", "third"})
        ASSERT_GT(sendTo(sender, bytesOf(text), address("127.0.0.1"), 40009), 0);
    ASSERT_GT(waitReadable(receiver, 1s), 0);

    // Three datagrams wait and the limit is 2, so one is left for the next call, which returns 1
    // although it may take 10. After that the answer is 0.
    EXPECT_EQ(discardWaiting(receiver, 2), 2u);
    const auto begin = Clock::now();
    EXPECT_EQ(discardWaiting(receiver, 10), 1u);
    EXPECT_EQ(discardWaiting(receiver, 10), 0u);
    // The bound covers the call on an empty socket, which must return and not wait for a datagram.
    EXPECT_LT(Clock::now() - begin, 100ms);

    // Discarding must not harm the socket: a later datagram still arrives whole.
    ASSERT_EQ(sendTo(sender, bytesOf("after"), address("127.0.0.1"), 40009), 5);
    std::array<std::uint8_t, 16> buffer{};
    ASSERT_GT(waitReadable(receiver, 1s), 0);
    EXPECT_EQ(receive(receiver, buffer), 5);
}

TEST_F(UdpSocket, AShortBufferKeepsTheStartAndLosesTheRestOfThatDatagramOnly)
{
    Socket receiver = boundUdp("127.0.0.1", 40002);
    Socket sender = createUdpSocket();
    ASSERT_EQ(sendTo(sender, bytesOf("0123456789"), address("127.0.0.1"), 40002), 10);
    ASSERT_EQ(sendTo(sender, bytesOf("next"), address("127.0.0.1"), 40002), 4);

    std::array<std::uint8_t, 4> small{};
    ASSERT_GT(waitReadable(receiver, 1s), 0);
    // Four of ten bytes fit and the other six are gone; the next receive gives "next", not "4567".
    // The result is the stored size on both systems, although Winsock itself reports a cut
    // datagram as an error.
    EXPECT_EQ(receive(receiver, small), 4);
    EXPECT_EQ(std::memcmp(small.data(), "0123", 4), 0);
    ASSERT_GT(waitReadable(receiver, 1s), 0);
    EXPECT_EQ(receive(receiver, small), 4);
    EXPECT_EQ(std::memcmp(small.data(), "next", 4), 0);
}

TEST_F(UdpSocket, MulticastLeavesThroughTheChosenInterfaceWithTheTtlSet)
{
    Socket member = boundUdp("0.0.0.0", 40003);
    ip_mreq join{};
    join.imr_multiaddr.s_addr = address("224.0.5.128");
    join.imr_interface.s_addr = address("127.0.0.1");
    ASSERT_EQ(
        setsockopt(native(member), IPPROTO_IP, IP_ADD_MEMBERSHIP, reinterpret_cast<const char*>(&join), sizeof join),
        0);

    Socket sender = createUdpSocket();
    ASSERT_EQ(setMulticastTtl(sender, 64), 0);
    ASSERT_EQ(setMulticastInterface(sender, address("127.0.0.1")), 0);
    // The receiver does not see the TTL here, so it is read back from the sender's option.
    int ttl = 0;
    socklen_t size = sizeof ttl;
    ASSERT_EQ(getsockopt(native(sender), IPPROTO_IP, IP_MULTICAST_TTL, reinterpret_cast<char*>(&ttl), &size), 0);
    EXPECT_EQ(ttl, 64);
    ASSERT_EQ(sendTo(sender, bytesOf("group"), address("224.0.5.128"), 40003), 5);

    ASSERT_GT(waitReadable(member, 1s), 0);
    std::array<std::uint8_t, 16> buffer{};
    EXPECT_EQ(receive(member, buffer), 5);
}

TEST_F(UdpSocket, ReceiveBufferGrowsToWhatWasAskedUnlessTheHostLimitsIt)
{
    Socket socket = createUdpSocket();
    constexpr int wanted = 8 << 20;
    // Success means that the request was taken, not that it was met in full; receiveBufferSize()
    // tells what was granted.
    ASSERT_EQ(setReceiveBufferSize(socket, wanted), 0);
#ifdef _WIN32
    // Windows grants what is asked.
    EXPECT_EQ(receiveBufferSize(socket), wanted);
#else
    // Past net.core.rmem_max only with privilege, which the test runs have.
    if (geteuid() == 0) {
        EXPECT_GE(receiveBufferSize(socket), wanted);
    }
#endif
    // Linux reports twice what it grants, Windows what it grants.
    constexpr int Reported = ReceiveBufferReportFactor;

    // An ordinary user on a stock kernel (rmem_max 212,992).
    seam::limitReceiveBuffer(212992);
    Socket limited = createUdpSocket();
    ASSERT_EQ(setReceiveBufferSize(limited, wanted), 0);
    // 8 MiB is asked for and 212,992 granted, which Linux reports as 425,984.
    EXPECT_EQ(receiveBufferSize(limited), Reported * 212992);
    // This fixture does not clear the seam after a test, so the limit has to be lifted here.
    seam::clearFailures();
    ASSERT_EQ(setReceiveBufferSize(limited, 65536), 0);
    // The same socket takes a new size, here a smaller one: 65,536, reported by Linux as 131,072.
    EXPECT_EQ(receiveBufferSize(limited), Reported * 65536);
    Socket none;
    EXPECT_EQ(receiveBufferSize(none), -1);
}

TEST_F(UdpSocket, ABatchTakesWhatIsWaitingInOrderAndNeverWaits)
{
    Socket receiver = boundUdp("127.0.0.1", 40010);
    Socket sender = createUdpSocket();
    // Four slots of eight bytes: fewer slots than the six datagrams sent below, and shorter than
    // one of them.
    DatagramBatch batch(4, 8);
    const auto begin = Clock::now();
    // Nothing waiting is 0, while a failure is -1.
    EXPECT_EQ(batch.receiveWaiting(receiver), 0);
    EXPECT_LT(Clock::now() - begin, 100ms);

    // The empty text is a datagram too. It has to take a slot and keep its place in the order, and
    // must not be mistaken for the end of the queue.
    const std::vector<std::string> sent = {"one", "", "two", "longer than a slot", "five", "six"};
    for (const auto& text : sent)
        ASSERT_EQ(sendTo(sender, bytesOf(text.c_str()), address("127.0.0.1"), 40010), static_cast<long>(text.size()));
    ASSERT_GT(waitReadable(receiver, 1s), 0);

    // A longer datagram keeps its start, as receive() does.
    const std::vector<std::string> expected = {"one", "", "two", "longer t", "five", "six"};
    std::vector<std::string> taken;
    // The first call fills all four slots and the second takes the remaining two. The contents are
    // copied out in between, because each call replaces the batch.
    for (int call = 0; call < 2; ++call) {
        EXPECT_EQ(batch.receiveWaiting(receiver), call == 0 ? 4 : 2);
        for (std::size_t i = 0; i < batch.size(); ++i)
            taken.emplace_back(batch[i].begin(), batch[i].end());
    }
    EXPECT_EQ(taken, expected);
    EXPECT_EQ(batch.receiveWaiting(receiver), 0);

    Socket closed;
    EXPECT_EQ(batch.receiveWaiting(closed), -1);
    EXPECT_EQ(lastSocketError(), NotASocket);
    // After a failure the batch reads as empty, so a loop over it finds nothing stale.
    EXPECT_EQ(batch.size(), 0u);
}

using Waits = NetworkTest;

TEST_F(Waits, ReadableReportsADatagramAtOnceAndTimesOutOtherwise)
{
    Socket receiver = boundUdp("127.0.0.1", 40004);
    auto start = Clock::now();
    EXPECT_EQ(waitReadable(receiver, 150ms), 0);
    const auto waited = Clock::now() - start;
    // The full time must pass: a wait that rounds down would return early and make its caller
    // spin.
    EXPECT_GE(waited, 150ms);
    EXPECT_LT(waited, 1s);

    Socket sender = createUdpSocket();
    ASSERT_EQ(sendTo(sender, bytesOf("x"), address("127.0.0.1"), 40004), 1);
    start = Clock::now();
    // The limit is 5 s but the answer must come within 1 s, which shows that the datagram ends the
    // wait and not the clock.
    EXPECT_GT(waitReadable(receiver, 5s), 0);
    EXPECT_LT(Clock::now() - start, 1s);
    EXPECT_EQ(waitReadable(receiver, 0ms), 1) << "still readable until received";
}

// A POSIX wait can be interrupted by a signal; a Winsock one cannot.
#ifndef _WIN32
extern "C" void ignoreSignal(int)
{
}

TEST_F(Waits, ASignalDoesNotEndTheWaitEarly)
{
    struct sigaction action {};
    action.sa_handler = ignoreSignal; // no SA_RESTART: poll() sees EINTR
    struct sigaction previous {};
    // The handler must be in place before the thread starts, since the default action of SIGUSR1
    // ends the process.
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);

    Socket receiver = boundUdp("127.0.0.1", 40005);
    // Aims the signals at the waiting thread; one sent to the whole process could be taken by the
    // interrupter and interrupt nothing.
    const pthread_t waiter = pthread_self();
    std::thread interrupter([waiter] {
        // Five signals about 40 ms apart fall inside the first half of the 400 ms wait, so it has
        // to resume several times and still report a plain time-out.
        for (int i = 0; i < 5; ++i) {
            std::this_thread::sleep_for(40ms);
            pthread_kill(waiter, SIGUSR1);
        }
    });
    const auto start = Clock::now();
    const int result = waitReadable(receiver, 400ms);
    const auto waited = Clock::now() - start;
    // Joined before the old action is restored, so that no late signal meets the default one.
    interrupter.join();
    sigaction(SIGUSR1, &previous, nullptr);

    EXPECT_EQ(result, 0);
    EXPECT_GE(waited, 400ms);
    EXPECT_LT(waited, 1s) << "each retry gets only the time left";
}
#endif

// connectTo() leaves the socket blocking, as its caller made it.
void expectBlocking(const Socket& socket)
{
#ifdef _WIN32
    // Winsock cannot be asked whether a socket blocks (and Wine ignores the
    // receive time-out that would tell): connectTo() sets it back either way.
    (void)socket;
#else
    EXPECT_EQ(fcntl(socket.descriptor(), F_GETFL) & O_NONBLOCK, 0);
#endif
}

// Never accepts. The system completes the handshake for a connection in the backlog, which is
// enough for a connect to succeed.
class Listener {
public:
    Listener(const char* local, std::uint16_t port) : socket_(createTcpSocket())
    {
        // Set before the bind, so that on Linux connections left over from an earlier run do not
        // keep the port busy.
        const int on = 1;
        setsockopt(native(socket_), SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof on);
        EXPECT_EQ(bindTo(socket_, address(local), port), 0) << lastSocketError();
        EXPECT_EQ(listen(native(socket_), 8), 0);
    }

private:
    Socket socket_;
};

using Connect = NetworkTest;

TEST_F(Connect, ToAListenerSucceedsAndLeavesTheSocketBlockingAndWritable)
{
    Listener listener("127.0.5.10", 8080);
    Socket socket = createTcpSocket();
    ASSERT_EQ(connectTo(socket, address("127.0.5.10"), 8080, 2s), 0) << lastSocketError();
    // The attempt needs a non-blocking socket to keep its time limit, so the mode has to be put
    // back afterwards. The failing cases below check the same.
    expectBlocking(socket);
    EXPECT_GT(waitWritable(socket, 2s), 0);
}

TEST_F(Connect, ARefusedAttemptFailsAtOnce)
{
    Socket socket = createTcpSocket();
    const auto start = Clock::now();
    // Nothing listens on this port, so loopback refuses straight away. The result must be the
    // system's refusal, well before the 5 s are used up.
    EXPECT_EQ(connectTo(socket, address(RefusingAddress), 8081, 5s), -1);
    EXPECT_EQ(lastSocketError(), Refused);
    EXPECT_LT(Clock::now() - start, 1s);
    expectBlocking(socket);
}

TEST_F(Connect, AnAddressThatNeverAnswersEndsAtTheTimeOut)
{
    Socket socket = createTcpSocket();
    const auto start = Clock::now();
    EXPECT_EQ(connectTo(socket, address(SilentAddress), 80, 300ms), -1);
    const auto waited = Clock::now() - start;
    // The wrapper's own deadline is reported with the same code as a time-out of the system, so
    // callers have one case to handle.
    EXPECT_EQ(lastSocketError(), TimedOut);
    EXPECT_GE(waited, 300ms);
    EXPECT_LT(waited, 2s);
    expectBlocking(socket);
}

TEST_F(Connect, AnUnreachableNetworkFails)
{
    Socket socket = createTcpSocket();
    EXPECT_EQ(connectTo(socket, address("192.0.2.1"), 80, 1s), -1);
    // There is no route to this address in the isolated network. The error differs from a
    // time-out, which lets a caller tell a missing route from a silent device.
    EXPECT_EQ(lastSocketError(), Unreachable);
}

TEST_F(Connect, FromABoundLocalAddress)
{
    Listener listener("127.0.5.11", 8082);
    Socket socket = createTcpSocket();
    // Bound before connecting, with the port left to the system. The connect must keep this
    // address and not choose its own source.
    ASSERT_EQ(bindTo(socket, address("127.0.9.9"), 0), 0);
    ASSERT_EQ(connectTo(socket, address("127.0.5.11"), 8082, 2s), 0);
    sockaddr_in local{};
    socklen_t size = sizeof local;
    // Asks the system which local address the connection really uses.
    ASSERT_EQ(getsockname(native(socket), reinterpret_cast<sockaddr*>(&local), &size), 0);
    EXPECT_EQ(local.sin_addr.s_addr, address("127.0.9.9"));
}

} // namespace
} // namespace quillmere::platform
