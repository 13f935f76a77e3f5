/*
 * Runs the simulator on real UDP and TCP sockets and checks what it sends, logs, counts and
 * changes in its devices. The fixture's run() starts it with a list of devices, a Requester plays
 * the program's side, and decode() turns the replies into comparable values. The simulator works
 * beside the test, so a reply or a wait comes before device state or the log is read. Several
 * tests depend on timing, with margins tied to the 300 ms restart silence in quickOptions().
 */
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>

#include <gtest/gtest.h>

#include "platform/socket_seam.h"
#include "protocol/decode.h"
#include "tests/devsim/requester.h"
#include "tests/support/isolation.h"
#include "tools/devsim/simulator.h"

namespace quillmere::devsim {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// First byte 0x02 sets the locally administered bit, so these cannot be addresses assigned to a
// manufacturer.
constexpr MacAddress FirstMac = {0x02, 0, 0, 0, 0, 0x01};
constexpr MacAddress SecondMac = {0x02, 0, 0, 0, 0, 0x02};

SimDevice device(const MacAddress& mac, const char* ip, const char* name)
{
    SimDevice d;
    d.mac = mac;
    d.ipAddress = address(ip);
    // The loopback network is a /8, so this mask fits the 127.x addresses the tests give their
    // devices.
    d.subnetMask = address("255.0.0.0");
    d.name = name;
    return d;
}

SimulatorOptions quickOptions()
{
    SimulatorOptions options;
    // With the web pages off, a test needs no TCP port; those that check pages turn them on and
    // choose a port themselves.
    options.http = false;
    // Tests that sit out a restart wait 350 ms, this value plus a margin, so changing it means
    // changing them too.
    options.rebootSilenceMs = 300;
    return options;
}

struct Decoded {
    ExchangeResult result;
    DeviceRecord record;
    std::string message;
};

Decoded decode(const Datagram& datagram)
{
    Decoded d{ResultBadReply, {}, {}};
    // Zero-filled, because the decoder leaves the buffer alone when the reply has no message;
    // d.message is then empty and not garbage.
    DeviceMessage message{};
    d.result = decodeMessage(datagram, d.record, &message);
    d.message = message.data();
    return d;
}

std::vector<MacAddress> macsOf(const std::vector<Datagram>& replies)
{
    std::vector<MacAddress> macs;
    for (const auto& reply : replies)
        macs.push_back(decode(reply).record.mac);
    return macs;
}

// Resident memory of this process in kB, from /proc.
long residentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            return value;
        }
        // Skips the rest of the line, so that values and units are not taken for keys on the next
        // pass.
        status.ignore(1 << 12, '\n');
    }
    // Reached when the file cannot be read or has no such entry.
    return -1;
}

// Junk of every kind, as fast as `senders` threads can send it for `lasting`:
// random bytes, messages of no request type, requests cut short and whole
// DiscoveryRequests.
void flood(int senders, std::chrono::milliseconds lasting)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < senders; ++t)
        threads.emplace_back([t, lasting] {
            // Seeding with the thread's index gives each thread its own byte sequence, the same on
            // every run; how much of it is sent depends on the machine's speed.
            std::mt19937 random(static_cast<unsigned>(t));
            platform::Socket socket = platform::createUdpSocket();
            std::vector<std::uint8_t> datagram(1400);
            const std::uint8_t discovery[] = {'T', 'A', 'R', 'Q', 0, 1, 0, 6, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
            const auto until = Clock::now() + lasting;
            for (std::size_t n = 0; Clock::now() < until; ++n) {
                // The whole datagram is refilled on each pass, which also wipes the header written
                // in an earlier one. Then n % 4 picks the kind: 0 stays random, 1 gets the marker
                // with unknown type 9, 2 a type 3 header announcing 0x0500 = 1280 payload bytes,
                // and 3 sends the fixed discovery request instead.
                for (auto& byte : datagram)
                    byte = static_cast<std::uint8_t>(random());
                if (n % 4 == 1)
                    std::copy_n("TARQ\0\x09", 6, datagram.begin());
                if (n % 4 == 2)
                    std::copy_n("TARQ\0\x03\x05\x00", 8, datagram.begin());
                const std::span<const std::uint8_t> bytes =
                    n % 4 == 3 ? std::span<const std::uint8_t>(discovery) : std::span<const std::uint8_t>(datagram);
                // Goes straight to the loopback address and not to the group. The result is
                // ignored, since a failed send only means a little less junk.
                platform::sendTo(socket, bytes, address("127.0.0.1"), DiscoveryPort);
            }
        });
    for (auto& thread : threads)
        thread.join();
}

class SimulatorTest : public ::testing::Test {
protected:
    // Called once, before the first test of the suite, because the tests send to the discovery
    // group and listen on fixed ports.
    static void SetUpTestSuite() { test::requireIsolatedNetwork(); }

    // Starts a new simulator and hands it out by reference, valid until the next run() or the end
    // of the test. A failed start is only recorded, since ASSERT cannot be used in a function that
    // returns a value; the test goes on and may fail again further down.
    Simulator& run(std::vector<SimDevice> devices, SimulatorOptions options = quickOptions())
    {
        simulator_ = std::make_unique<Simulator>(std::move(devices), std::move(options));
        EXPECT_TRUE(simulator_->start()) << simulator_->error();
        return *simulator_;
    }

    std::unique_ptr<Simulator> simulator_;
};

TEST_F(SimulatorTest, EveryDeviceThatIsNotSilentAnswersADiscoveryRequest)
{
    SimDevice quiet = device({0x02, 0, 0, 0, 0, 0x03}, "127.0.5.12", "Quiet");
    quiet.silent = true;
    SimDevice second = device(SecondMac, "127.0.5.11", "Second");
    second.productCode = 12;
    second.productText = "Panel";
    Simulator& simulator = run({device(FirstMac, "127.0.5.10", "First"), second, quiet});

    Requester requester;
    requester.sendDiscovery();
    const auto replies = requester.collect();
    ASSERT_EQ(replies.size(), 2u);
    // Replies are expected in the order in which the devices were passed to run(), so the index
    // tells the device.
    const Decoded first = decode(replies[0]);
    EXPECT_EQ(first.result, ResultOk);
    EXPECT_EQ(first.record.mac, FirstMac);
    EXPECT_EQ(first.record.ipAddress, address("127.0.5.10"));
    EXPECT_STREQ(first.record.name, "First");
    const Decoded other = decode(replies[1]);
    EXPECT_EQ(other.record.mac, SecondMac);
    EXPECT_EQ(other.record.productCode, 12);
    EXPECT_STREQ(other.record.productText, "Panel");

    ASSERT_EQ(simulator.requestCount(DiscoveryRequest), 1u);
    MessageBuffer sent{};
    const auto size = buildDiscoveryRequest(sent);
    // The simulator keeps requests as raw bytes, so what it heard can be compared with the
    // builder's output byte for byte.
    EXPECT_EQ(simulator.requests().at(0), Datagram(sent.begin(), sent.begin() + static_cast<long>(size)));
    const auto log = simulator.log();
    ASSERT_EQ(log.size(), 1u);
    // Only the start is compared, because the sender's port is chosen by the system and differs
    // between runs.
    EXPECT_TRUE(log[0].starts_with("DiscoveryRequest from 127.0.0.1:")) << log[0];
}

TEST_F(SimulatorTest, ADiscoveryRequestForOneMacIsAnsweredByThatDeviceOnly)
{
    run({device(FirstMac, "127.0.5.10", "First"), device(SecondMac, "127.0.5.11", "Second")});
    Requester requester;
    // Written by hand because buildDiscoveryRequest takes no MAC. It is the usual request, type 1
    // with a 6-byte payload, but with SecondMac where the all-devices address would be.
    const std::uint8_t request[] = {'T', 'A', 'R', 'Q', 0, 1, 0, 6, 0x02, 0, 0, 0, 0, 0x02};
    requester.send(request);
    EXPECT_EQ(macsOf(requester.collect()), std::vector<MacAddress>{SecondMac});
}

TEST_F(SimulatorTest, NetConfigWithTheRightPasswordIsAppliedAndConfirmed)
{
    // The first device has no usable address yet, which shows that a request finds its device by
    // MAC and not by IP.
    Simulator& simulator = run({device(FirstMac, "0.0.0.0", "New"), device(SecondMac, "127.0.5.11", "Other")});
    Requester requester;
    // device() sets no password, so the one sent here has to match the default of SimDevice.
    requester.sendNetConfig({address("127.0.5.20"), address("255.0.0.0"), 0, FirstMac}, "qhzt");
    const auto reply = requester.next(1s);
    ASSERT_TRUE(reply);
    const Decoded d = decode(*reply);
    EXPECT_EQ(d.result, ResultOk);
    EXPECT_EQ(d.record.messageType, NetConfigReply);
    EXPECT_EQ(replyMac(*reply), FirstMac);
    EXPECT_FALSE(requester.next(100ms)) << "only the addressed device answers";

    EXPECT_EQ(simulator.devices()[0].ipAddress, address("127.0.5.20"));
    EXPECT_EQ(simulator.devices()[1].ipAddress, address("127.0.5.11"));
    EXPECT_EQ(simulator.log().back(),
              "NetConfigRequest for 02:00:00:00:00:01 ip=127.0.5.20 mask=255.0.0.0 gateway=0.0.0.0 "
              "password=accepted");

    requester.sendDiscovery();
    const auto replies = requester.collect();
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(decode(replies[0]).record.ipAddress, address("127.0.5.20")) << "the new address is reported";
}

TEST_F(SimulatorTest, AWrongPasswordIsRefusedWithTheDevicesMessageOrWithout)
{
    SimDevice plain = device(SecondMac, "127.0.5.11", "Plain");
    // Without a refusal text the reply carries only the flag, and the decoded message is expected
    // to be empty.
    plain.refusalMessage.clear();
    plain.password = "";
    Simulator& simulator = run({device(FirstMac, "127.0.5.10", "Guarded"), plain});
    Requester requester;

    requester.sendNetConfig({address("127.0.5.30"), address("255.0.0.0"), 0, FirstMac}, "secret-guess");
    auto reply = requester.next(1s);
    ASSERT_TRUE(reply);
    Decoded d = decode(*reply);
    EXPECT_EQ(d.result, ResultRefused);
    EXPECT_EQ(d.message, "Invalid password");

    // This device's own password is empty. That must not mean that it accepts whatever is sent.
    requester.sendReboot(SecondMac, "qhzt");
    reply = requester.next(1s);
    ASSERT_TRUE(reply);
    d = decode(*reply);
    EXPECT_EQ(d.result, ResultRefused);
    EXPECT_EQ(d.message, "");

    EXPECT_EQ(simulator.devices()[0].ipAddress, address("127.0.5.10"));
    const auto log = simulator.log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(log[0].ends_with("password=refused")) << log[0];
    EXPECT_EQ(log[1], "RebootRequest for 02:00:00:00:00:02 password=refused");
    // The log may say whether a password was accepted, but must not contain the password itself,
    // neither a right one nor a wrong one.
    for (const auto& line : log) {
        EXPECT_EQ(line.find("secret-guess"), std::string::npos);
        EXPECT_EQ(line.find("qhzt"), std::string::npos);
    }

    // A refused reboot does not take the device down.
    requester.sendDiscovery();
    EXPECT_EQ(requester.collect().size(), 2u);
}

TEST_F(SimulatorTest, ARequestForAMacItDoesNotSimulateGoesUnanswered)
{
    Simulator& simulator = run({device(FirstMac, "127.0.5.10", "First")});
    Requester requester;
    requester.sendNetConfig({address("127.0.5.30"), address("255.0.0.0"), 0, SecondMac}, "qhzt");
    requester.sendReboot(SecondMac, "qhzt");
    EXPECT_FALSE(requester.next(200ms));
    // No reply tells when these requests have been handled, so the test waits for the reboot
    // request, which was sent last, before it reads the log.
    simulator.waitForRequests(RebootRequest, 1, 1000);
    const auto log = simulator.log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(log[0].ends_with("(no such device)")) << log[0];
    EXPECT_TRUE(log[1].ends_with("(no such device)")) << log[1];
}

TEST_F(SimulatorTest, ARebootedDeviceIsSilentForTheSetTime)
{
    Simulator& simulator = run({device(FirstMac, "127.0.5.10", "First"), device(SecondMac, "127.0.5.11", "Second")});
    Requester requester;
    requester.sendReboot(FirstMac, "qhzt");
    auto reply = requester.next(1s);
    ASSERT_TRUE(reply);
    EXPECT_EQ(decode(*reply).result, ResultOk);
    EXPECT_EQ(decode(*reply).record.messageType, RebootReply);
    const auto rebooted = Clock::now();

    requester.sendDiscovery();
    // These checks have to fit into the 300 ms of silence: collect() takes a little over 100 ms
    // and the next wait 50 ms, which leaves about half of it as margin.
    EXPECT_EQ(macsOf(requester.collect(100ms)), std::vector<MacAddress>{SecondMac});
    requester.sendNetConfig({address("127.0.5.30"), address("255.0.0.0"), 0, FirstMac}, "qhzt");
    EXPECT_FALSE(requester.next(50ms));
    EXPECT_TRUE(simulator.log().back().ends_with("(rebooting, not answered)")) << simulator.log().back();

    // Counts from the reboot reply and not from now, so the time used by the checks above is not
    // added to the wait.
    std::this_thread::sleep_until(rebooted + 350ms);
    requester.sendDiscovery();
    EXPECT_EQ(requester.collect(100ms).size(), 2u) << "back after the silence";
}

TEST_F(SimulatorTest, AnswerTwiceSendsEveryReplyTwice)
{
    SimDevice twice = device(FirstMac, "127.0.5.10", "Twice");
    twice.answerTwice = true;
    run({twice});
    Requester requester;
    requester.sendDiscovery();
    auto replies = requester.collect();
    ASSERT_EQ(replies.size(), 2u);
    // Both copies must be the same byte for byte, not merely decode alike.
    EXPECT_EQ(replies[0], replies[1]);

    requester.sendNetConfig({address("127.0.5.20"), address("255.0.0.0"), 0, FirstMac}, "wrong");
    replies = requester.collect();
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0], replies[1]);
    EXPECT_EQ(decode(replies[0]).result, ResultRefused);
}

TEST_F(SimulatorTest, AFloodingDeviceRepeatsItsReplyUntilItsTimeIsUpAndStillHearsRequests)
{
    SimDevice flooding = device(FirstMac, "127.0.5.10", "Flood");
    flooding.floodMs = 400;
    run({flooding, device(SecondMac, "127.0.5.11", "Other")});
    Requester flooded;
    flooded.sendDiscovery();
    // Waits for the first reply, so that the flood is known to be running when the other request
    // is sent.
    ASSERT_TRUE(flooded.next(1s));

    // Replies go back to the socket that asked. A second requester keeps the confirmation apart
    // from the flood, where next() would return one of the repeated replies.
    Requester configuring;
    configuring.sendNetConfig({address("127.0.5.30"), address("255.0.0.0"), 0, SecondMac}, "qhzt");
    const auto reply = configuring.next(1s);
    ASSERT_TRUE(reply) << "a flood must not keep the simulator from answering";
    EXPECT_EQ(decode(*reply).record.messageType, NetConfigReply);

    // collect() returns only once the flood has stopped by itself.
    const auto replies = flooded.collect(100ms);
    EXPECT_GT(replies.size(), 100u);
    const auto macs = macsOf(replies);
    // The reply taken by next() above is not in this list. The flooding device is listed first, so
    // that one was its own, and the single reply of the other device is still here to be counted.
    EXPECT_EQ(std::count(macs.begin(), macs.end(), SecondMac), 1) << "only the flooding device repeats itself";
}

TEST_F(SimulatorTest, ADelayedDeviceAnswersLateAndTheOthersDoNotWaitForIt)
{
    SimDevice late = device(FirstMac, "127.0.5.10", "Late");
    late.replyDelayMs = 250;
    run({late, device(SecondMac, "127.0.5.11", "Prompt")});
    Requester requester;
    const auto sent = Clock::now();
    requester.sendDiscovery();
    auto reply = requester.next(1s);
    ASSERT_TRUE(reply);
    EXPECT_EQ(decode(*reply).record.mac, SecondMac);
    // The limit of 200 ms lies below the late device's 250 ms, so a simulator that slept through
    // the delay before answering the others would fail here.
    EXPECT_LT(Clock::now() - sent, 200ms);
    reply = requester.next(1s);
    ASSERT_TRUE(reply);
    EXPECT_EQ(decode(*reply).record.mac, FirstMac);
    EXPECT_GE(Clock::now() - sent, 250ms);

    // The delay holds for the configuration replies too.
    const auto asked = Clock::now();
    requester.sendNetConfig({address("127.0.5.30"), address("255.0.0.0"), 0, FirstMac}, "qhzt");
    // 150 ms is well short of the 250 ms delay, so a reply sent at once is caught here and not by
    // the later time check alone.
    EXPECT_FALSE(requester.next(150ms));
    ASSERT_TRUE(requester.next(1s));
    EXPECT_GE(Clock::now() - asked, 250ms);
}

TEST_F(SimulatorTest, AForcedResultFlagIsSentWhateverThePassword)
{
    SimDevice odd = device(FirstMac, "127.0.5.10", "Odd");
    // The two devices cover both directions: this one gets the right password but answers with a
    // flag the decoder rejects, the other gets a wrong password but claims success. What happens
    // to the device must follow the password each time.
    odd.resultFlag = 0x80;
    SimDevice liar = device(SecondMac, "127.0.5.11", "Liar");
    liar.resultFlag = 0x00;
    Simulator& simulator = run({odd, liar});
    Requester requester;

    requester.sendNetConfig({address("127.0.5.30"), address("255.0.0.0"), 0, FirstMac}, "qhzt");
    auto reply = requester.next(1s);
    ASSERT_TRUE(reply);
    EXPECT_EQ(decode(*reply).result, ResultBadReply);
    EXPECT_EQ(simulator.devices()[0].ipAddress, address("127.0.5.30")) << "the password still decides";

    requester.sendReboot(SecondMac, "wrong");
    reply = requester.next(1s);
    ASSERT_TRUE(reply);
    EXPECT_EQ(decode(*reply).result, ResultOk);
    requester.sendDiscovery();
    EXPECT_EQ(requester.collect(100ms).size(), 2u) << "a refused reboot leaves the device up";
}

TEST_F(SimulatorTest, ExtraDatagramsFollowTheDiscoveryReplyRaw)
{
    SimDevice noisy = device(FirstMac, "127.0.5.10", "Noisy");
    // One starts with X instead of T, the other has type 4 and three payload bytes. They are
    // compared as raw bytes below, because they need not decode.
    noisy.extraDatagrams = {{'X', 'A', 'R', 'Q', 0, 2, 0, 0}, {'T', 'A', 'R', 'Q', 0, 4, 0, 3, 10, 1, 0}};
    run({noisy});
    Requester requester;
    requester.sendDiscovery();
    const auto replies = requester.collect();
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_EQ(decode(replies[0]).record.mac, FirstMac);
    EXPECT_EQ(replies[1], noisy.extraDatagrams[0]);
    EXPECT_EQ(replies[2], noisy.extraDatagrams[1]);
}

TEST_F(SimulatorTest, MalformedDatagramsAreLoggedAndIgnored)
{
    Simulator& simulator = run({device(FirstMac, "127.0.5.10", "First")});
    Requester requester;
    // The payload length 8 is right, but the password claims 9 characters and only one is there.
    // Header and payload make the 16 bytes named in the log line.
    const std::uint8_t shortPassword[] = {'T', 'A', 'R', 'Q', 0, 5, 0, 8, 2, 0, 0, 0, 0, 1, 9, 'q'};
    requester.send(shortPassword);
    EXPECT_FALSE(requester.next(100ms));
    simulator.waitForRequests(RebootRequest, 1, 1000);
    ASSERT_EQ(simulator.log().size(), 1u);
    EXPECT_NE(simulator.log()[0].find("Ignored 16 bytes from 127.0.0.1:"), std::string::npos) << simulator.log()[0];
}

TEST_F(SimulatorTest, ThousandsOfDevicesAnswerOneRequestQuickly)
{
    std::vector<SimDevice> devices;
    for (int i = 1; i <= 5000; ++i) {
        // The number is split over the last two bytes to give each device its own MAC: 5000 is
        // 0x1388, which becomes 0x13 and 0x88.
        const MacAddress mac = {0x02, 0, 0, 0, static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i)};
        devices.push_back(device(mac, "127.0.5.10", ("Device " + std::to_string(i)).c_str()));
    }
    run(std::move(devices));
    Requester requester;
    const auto sent = Clock::now();
    requester.sendDiscovery();
    const auto replies = requester.collect(200ms);
    // collect() ends with 200 ms in which nothing arrives. That wait is taken off, so only the
    // time of the replies themselves is measured.
    const auto took = Clock::now() - sent - 200ms;
    EXPECT_EQ(replies.size(), 5000u);
    EXPECT_LT(took, 2s);
    std::printf("5000 replies in %lld ms\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
}

// A minimal GET; the answer's status line and body, or empty when refused.
std::string httpGet(const char* host, std::uint16_t port)
{
    platform::Socket socket = platform::createTcpSocket();
    if (platform::connectTo(socket, address(host), port, 1s) != 0)
        return {};
    // With HTTP/1.0 the server closes the connection after its answer, so the loop below can read
    // to the end without looking at a content length.
    const std::string request = "GET / HTTP/1.0\r\nHost: device\r\n\r\n";
    ::send(socket.descriptor(), request.data(), request.size(), MSG_NOSIGNAL);
    std::string answer;
    char chunk[4096];
    for (;;) {
        // If the server stalls for 2 s, whatever has arrived so far is returned.
        if (platform::waitReadable(socket, 2s) <= 0)
            break;
        const auto size = ::recv(socket.descriptor(), chunk, sizeof chunk, 0);
        if (size <= 0)
            break;
        answer.append(chunk, static_cast<std::size_t>(size));
    }
    return answer;
}

TEST_F(SimulatorTest, EachDeviceAddressServesItsOwnPageWhileTheDeviceIsUp)
{
    SimulatorOptions options = quickOptions();
    options.http = true;
    options.httpPort = 8080;
    // The angle brackets in the first name check that it is escaped before it goes into the page.
    run({device(FirstMac, "127.0.5.10", "Hall <1>"), device(SecondMac, "127.0.5.11", "Yard")}, options);

    const std::string hall = httpGet("127.0.5.10", 8080);
    EXPECT_TRUE(hall.starts_with("HTTP/1.1 200")) << hall;
    EXPECT_NE(hall.find("<h1>Hall &lt;1&gt;</h1>"), std::string::npos) << hall;
    EXPECT_NE(httpGet("127.0.5.11", 8080).find("Yard"), std::string::npos);
    EXPECT_TRUE(httpGet("127.0.5.99", 8080).starts_with("HTTP/1.1 404")) << "no device at that address";

    Requester requester;
    requester.sendReboot(FirstMac, "qhzt");
    ASSERT_TRUE(requester.next(1s));
    // While it restarts its web port refuses, as a device's does: a probe
    // must not pass while its discovery side is still silent.
    EXPECT_EQ(httpGet("127.0.5.10", 8080), "") << "its web port is closed while it reboots";
    std::this_thread::sleep_for(350ms);
    std::string back;
    // The port may open a little after the silence ends, so up to 20 attempts, 50 ms apart, allow
    // about another second before the test fails.
    for (int attempt = 0; attempt < 20 && !back.starts_with("HTTP/1.1 200"); ++attempt) {
        back = httpGet("127.0.5.10", 8080);
        if (!back.starts_with("HTTP/1.1 200"))
            std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(back.starts_with("HTTP/1.1 200")) << "up again once the restart is over: " << back;

    // The page moves with the device's address.
    requester.sendNetConfig({address("127.0.6.1"), address("255.0.0.0"), 0, SecondMac}, "qhzt");
    // The reply has to come first: until the change is applied, the new address has no page and
    // the old one still does.
    ASSERT_TRUE(requester.next(1s));
    EXPECT_NE(httpGet("127.0.6.1", 8080).find("Yard"), std::string::npos);
    EXPECT_TRUE(httpGet("127.0.5.11", 8080).starts_with("HTTP/1.1 404"));
}

TEST_F(SimulatorTest, StartSaysWhyItCannotListen)
{
    SimulatorOptions options = quickOptions();
    options.http = true;
    options.httpPort = 8081;
    Simulator& first = run({device(FirstMac, "127.0.5.10", "First")}, options);
    ASSERT_TRUE(first.start()) << "starting twice is harmless";

    // No devices are needed: the port is already held by the first simulator, and that alone must
    // make the start fail with the port in the message.
    Simulator second({}, options);
    EXPECT_FALSE(second.start());
    EXPECT_NE(second.error().find("TCP port 8081"), std::string::npos) << second.error();

    // Starts from quickOptions() again, with the web pages off, so the occupied TCP port cannot be
    // what makes this start fail.
    SimulatorOptions nowhere = quickOptions();
    nowhere.multicastInterface = "qz9";
    Simulator third({}, nowhere);
    EXPECT_FALSE(third.start());
    EXPECT_NE(third.error().find("qz9"), std::string::npos) << third.error();
}

TEST_F(SimulatorTest, StartsWhileTheProgramsSocketLayerIsMadeToFail)
{
    // Engine tests arm these failures with devices running beside them.
    for (auto call : {platform::seam::Call::CreateSocket, platform::seam::Call::Bind, platform::seam::Call::SetOption})
        platform::seam::failCall(call, EACCES);
    SimulatorOptions options = quickOptions();
    options.http = true;
    options.httpPort = 8082;
    Simulator simulator({device(FirstMac, "127.0.5.10", "First")}, options);
    const bool started = simulator.start();
    // Has to come before the ASSERT, which leaves the test on failure and would carry the armed
    // failures into later tests, and before the Requester, whose socket is made through the same
    // layer.
    platform::seam::clearFailures();
    ASSERT_TRUE(started) << simulator.error();

    Requester requester;
    requester.sendDiscovery();
    EXPECT_EQ(requester.collect().size(), 1u);
}

// A stream of junk leaves counts and the last few requests, nothing more,
// and the devices still answer once it stops.
TEST_F(SimulatorTest, AFloodLeavesItSmallAndAnswering)
{
    Simulator& simulator = run({device(FirstMac, "127.0.5.10", "First")});
    // Measured after the start, so the memory the simulator needs merely to run does not count as
    // growth.
    const long before = residentKilobytes();
    flood(3, 1500ms);
    [[maybe_unused]] const long grown = residentKilobytes() - before;

    // These two make sure that far more came in than is kept. Without them the size checks below
    // could not show that older entries are dropped.
    EXPECT_GT(simulator.datagramCount(), 10 * RecentRequestCount);
    EXPECT_GT(simulator.requestCount(DiscoveryRequest), RecentRequestCount);
    EXPECT_EQ(simulator.log().size(), RecentRequestCount);
    EXPECT_EQ(simulator.requests().size(), RecentRequestCount);
#if !defined(__SANITIZE_ADDRESS__)
    // The sanitizer keeps freed memory in quarantine, so only a plain build says anything here.
    EXPECT_LT(grown, 64 * 1024) << "kB grown while receiving " << simulator.datagramCount() << " datagrams";
#endif

    // The flood may have left its socket full: let it read what is queued,
    // or the request below is lost before it is heard.
    for (std::size_t seen = 0; seen != simulator.datagramCount();) {
        seen = simulator.datagramCount();
        std::this_thread::sleep_for(100ms);
    }
    Requester requester;
    requester.sendDiscovery();
    bool answered = false;
    for (const auto& reply : requester.collect())
        answered = answered || decode(reply).record.mac == FirstMac;
    EXPECT_TRUE(answered);
}

} // namespace
} // namespace quillmere::devsim
