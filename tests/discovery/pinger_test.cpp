/*
 * Measures Pinger::rawPing over real TCP: whether it reports an answer, how long it takes and how
 * many connections it opens. The tests go through probe(), which puts a clock and a connection
 * counter around the call, and WebPort plays the device where one should be listening. The time
 * bounds come largely from timing(), and an adapter has to be chosen before the probe starts,
 * since the probe leaves from it.
 */
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include "discovery/local_adapters.h"
#include "discovery/pinger.h"
#include "platform/socket.h"
#include "tests/discovery/engine_fixture.h"
#include "tests/support/net_counters.h"

namespace quillmere::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A device's web port: accepts connections on port 80 of `local`.
class WebPort {
public:
    explicit WebPort(const char* local)
    {
        socket_ = platform::createTcpSocket();
        const int on = 1;
        // Lets a test bind port 80 again at an address where connections of an earlier test still
        // linger in TIME_WAIT.
        EXPECT_EQ(setsockopt(socket_.descriptor(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on), 0);
        EXPECT_EQ(platform::bindTo(socket_, address(local), 80), 0);
        // The kernel completes handshakes into the backlog by itself, so a probe is answered
        // though nobody has called accept() yet.
        EXPECT_EQ(listen(socket_.descriptor(), 8), 0);
    }

    // The local address of the first connection that came in, or 0.
    std::uint32_t firstPeer()
    {
        if (platform::waitReadable(socket_, 1s) <= 0)
            return 0;
        sockaddr_in peer{};
        socklen_t size = sizeof peer;
        platform::Socket accepted(accept(socket_.descriptor(), reinterpret_cast<sockaddr*>(&peer), &size));
        return accepted.valid() ? peer.sin_addr.s_addr : 0;
    }

private:
    platform::Socket socket_;
};

struct Probe {
    bool answered;
    Clock::duration lasted;
    long attempts;
};

Probe probe(const char* target)
{
    const long opensBefore = tcpActiveOpens();
    const auto start = Clock::now();
    const bool answered = Pinger::rawPing(address(target));
    // Braced initializers are evaluated left to right, so the time is taken before the counter is
    // read again and does not include that reading.
    return {answered, Clock::now() - start, tcpActiveOpens() - opensBefore};
}

class Probing : public EngineTest {};

TEST_F(Probing, AListeningDeviceAnswersTheFirstAttempt)
{
    WebPort device("127.0.5.10");
    const Probe result = probe("127.0.5.10");
    EXPECT_TRUE(result.answered);
    EXPECT_EQ(result.attempts, 1);
    EXPECT_LT(result.lasted, 100ms);
}

TEST_F(Probing, ARefusingDeviceIsTriedAtAPaceUntilTheLimit)
{
    const Probe result = probe("127.0.5.99");
    const auto& t = timing();
    EXPECT_FALSE(result.answered);
    EXPECT_GT(result.lasted, t.probeLimit);
    EXPECT_LT(result.lasted, t.probeLimit + t.probeRetryPause + 100ms);
    // Dividing two durations gives a plain count: a 30 s limit and a 250 ms pause would give 120
    // and accept 60 to 122 attempts.
    const long paced = t.probeLimit / t.probeRetryPause;
    EXPECT_GE(result.attempts, paced / 2);
    EXPECT_LE(result.attempts, paced + 2);
}

TEST_F(Probing, AnAddressWhereNothingAnswersGivesUpAtTheLimit)
{
    // The namespace routes 10.98.0.5 to a neighbour that never answers.
    const Probe result = probe("10.98.0.5");
    EXPECT_FALSE(result.answered);
    EXPECT_GT(result.lasted, timing().probeLimit);
    EXPECT_LT(result.lasted, timing().probeLimit + 150ms);
    // The one connection attempt stays pending until the limit, so no retry follows it.
    EXPECT_EQ(result.attempts, 1);
}

TEST_F(Probing, ADeviceThatComesUpDuringTheProbeIsSeenWithinAPause)
{
    const auto comesUp = timing().probeLimit / 3;
    std::optional<WebPort> device;
    std::thread boot([&] {
        std::this_thread::sleep_for(comesUp);
        device.emplace("127.0.5.10");
    });
    const Probe result = probe("127.0.5.10");
    // The join comes before `device` goes out of scope, as the thread writes to it.
    boot.join();
    EXPECT_TRUE(result.answered);
    EXPECT_GE(result.lasted, comesUp);
    EXPECT_LT(result.lasted, comesUp + timing().probeRetryPause + 100ms);
}

TEST_F(Probing, TheProbeLeavesFromTheChosenAdapter)
{
    WebPort device("127.0.5.10");
    setDiscoveryAdapter(address("127.0.0.2"));
    EXPECT_TRUE(probe("127.0.5.10").answered);
    EXPECT_EQ(device.firstPeer(), address("127.0.0.2"));
}

TEST_F(Probing, AnAdapterTheHostNoLongerHasFailsAtOnceWithoutAnAttempt)
{
    WebPort device("127.0.5.10");
    setDiscoveryAdapter(address("10.77.0.1"));
    const Probe result = probe("127.0.5.10");
    EXPECT_FALSE(result.answered);
    EXPECT_EQ(result.attempts, 0);
    EXPECT_LT(result.lasted, 100ms);
}

TEST_F(Probing, NoAddressIsNeverTakenForThisHostsOwnWebPort)
{
    WebPort thisHost("0.0.0.0");
    const Probe result = probe("0.0.0.0");
    EXPECT_FALSE(result.answered);
    EXPECT_EQ(result.attempts, 0);
}

} // namespace
} // namespace quillmere::test
