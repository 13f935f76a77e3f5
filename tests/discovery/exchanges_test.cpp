/*
 * Checks configuration and reboot exchanges over UDP sockets on loopback, against simulated
 * devices or a scripted one. A test usually starts its devices, runs an exchange through the
 * protocol socket, and compares the result with the requests the devices noted and the settings
 * they ended up with. Several tests first put datagrams into that socket, to show that what came
 * before a request does not answer it. Direct use of the protocol socket happens under the table
 * lock, which must be released before an exchange, because the exchange works under the same lock.
 */
#include <array>
#include <cstdlib>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include "protocol/channel.h"
#include "protocol/exchanges.h"
#include "tests/discovery/engine_fixture.h"
#include "tests/support/message_bytes.h"
#include "tests/support/sanitizer_slowdown.h"
#include "tools/devsim/simulator.h"

namespace quillmere::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using devsim::SimDevice;
using devsim::Simulator;
using devsim::SimulatorOptions;

// What a request put on the wire, read from its fixed layout.
struct SentRequest {
    std::uint16_t type;
    MacAddress mac;
    std::string password;
};

SentRequest parse(const std::vector<std::uint8_t>& bytes)
{
    // The type is in bytes 4 and 5, high byte first, so 0x01 and 0x02 read as 0x0102. Reading them
    // with at() turns a message that is too short into an exception.
    SentRequest sent{static_cast<std::uint16_t>(bytes.at(4) << 8 | bytes.at(5)), {}, {}};
    // A configuration request has 12 more bytes ahead of the MAC than a reboot request. Any type
    // but NetConfigRequest is read with the shorter layout.
    const std::size_t macAt = sent.type == NetConfigRequest ? HeaderSize + 12 : HeaderSize;
    std::copy_n(bytes.begin() + static_cast<long>(macAt), 6, sent.mac.begin());
    // One length byte follows the six bytes of the MAC, and the password follows that. For
    // "s3cret" the length is 6 and the message must end at macAt + 13.
    const std::size_t length = bytes.at(macAt + 6);
    sent.password.assign(bytes.begin() + static_cast<long>(macAt + 7),
                         bytes.begin() + static_cast<long>(macAt + 7 + length));
    EXPECT_EQ(bytes.size(), macAt + 7 + length) << "a request carries exactly what it announces";
    return sent;
}

// The simulator notes a request only after it has answered it, so this waits
// for the last one expected.
std::vector<SentRequest> sentRequests(const Simulator& simulator, std::uint16_t lastType)
{
    simulator.waitForRequests(lastType, 1, 1000);
    std::vector<SentRequest> sent;
    for (const auto& bytes : simulator.requests())
        sent.push_back(parse(bytes));
    return sent;
}

SimDevice device(int index)
{
    SimDevice sim;
    sim.mac = macOf(index);
    // Device 1 gets 127.0.5.11. The last octet limits the index to 245.
    sim.ipAddress = address(("127.0.5." + std::to_string(10 + index)).c_str());
    sim.subnetMask = address("255.0.0.0");
    return sim;
}

NetConfigSettings newAddressFor(const SimDevice& sim, const char* ip)
{
    return {address(ip), address("255.255.0.0"), address("127.0.0.1"), sim.mac};
}

// Hears the group on loopback and answers the n-th request with the n-th of
// its replies, as long as it has any.
class ScriptedDevice {
public:
    explicit ScriptedDevice(std::vector<std::vector<std::uint8_t>> replies)
    {
        socket_ = platform::createUdpSocket();
        const int on = 1;
        // Has to be set before the bind to have an effect on it.
        EXPECT_EQ(setsockopt(socket_.descriptor(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on), 0);
        EXPECT_EQ(platform::bindTo(socket_, 0, DiscoveryPort), 0);
        ip_mreqn join{};
        join.imr_multiaddr.s_addr = address(DiscoveryGroup);
        // Joining by interface index makes the group heard on loopback, whatever interface the
        // routes would choose.
        join.imr_ifindex = static_cast<int>(if_nametoindex("lo"));
        EXPECT_EQ(setsockopt(socket_.descriptor(), IPPROTO_IP, IP_ADD_MEMBERSHIP, &join, sizeof join), 0);
        // Started last, when the socket is bound and in the group: a request sent right after
        // construction is queued until serve() reads it. The members declared after thread_ also
        // exist by now, which they would not in the initializer list.
        thread_ = std::thread([this, replies = std::move(replies)] { serve(replies); });
    }
    ~ScriptedDevice()
    {
        // serve() looks at the flag at least after each 20 ms wait, so the join is short. It must
        // come before the members go away, since the thread uses them.
        stop_ = true;
        thread_.join();
    }

    std::vector<std::uint16_t> requestTypes()
    {
        // The list is copied under the lock because serve() may still be adding to it.
        std::lock_guard lock(mutex_);
        return types_;
    }

private:
    void serve(const std::vector<std::vector<std::uint8_t>>& replies)
    {
        // Counts the replies used up, not the requests seen. With one reply in the script, the
        // first request is answered and a second is only noted.
        std::size_t answered = 0;
        while (!stop_) {
            if (platform::waitReadable(socket_, 20ms) <= 0)
                continue;
            std::array<std::uint8_t, MessageBufferSize> request{};
            sockaddr_in from{};
            socklen_t size = sizeof from;
            // The limit of 8 also catches the -1 of a failed call, and ensures that the type bytes
            // read below were received.
            if (recvfrom(socket_.descriptor(), request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&from),
                         &size)
                < 8)
                continue;
            {
                // Noted before the reply goes out, so a test that has its reply already finds the
                // request in the list.
                std::lock_guard lock(mutex_);
                types_.push_back(static_cast<std::uint16_t>(request[4] << 8 | request[5]));
            }
            if (answered < replies.size())
                platform::sendTo(socket_, replies[answered++], from.sin_addr.s_addr, ntohs(from.sin_port));
        }
    }

    platform::Socket socket_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::uint16_t> types_;
};

class Exchanges : public EngineTest {
protected:
    void SetUp() override
    {
        // The base comes first: its reset leaves the protocol socket closed, and would undo the
        // opening if it ran afterwards.
        EngineTest::SetUp();
        openProtocolSocket();
    }

    void start(std::vector<SimDevice> devices)
    {
        SimulatorOptions options;
        options.http = false;
        options.rebootSilenceMs = 0;
        // A repeated call destroys the earlier simulator before it builds the new one, so a test
        // can loop over cases and give each one fresh devices.
        simulator_.emplace(std::move(devices), options);
        ASSERT_TRUE(simulator_->start()) << simulator_->error();
    }

    // Valid only after start(), as the optional is empty until then.
    Simulator& simulator() { return *simulator_; }

    // Asks the devices to answer a DiscoveryRequest and leaves their replies
    // waiting in the protocol socket.
    void leaveDiscoveryRepliesWaiting()
    {
        std::lock_guard lock(tableLock());
        const std::size_t size = buildDiscoveryRequest(messageBuffer());
        ASSERT_GT(platform::sendTo(protocolSocket(), std::span(messageBuffer()).first(size), address(DiscoveryGroup),
                                   DiscoveryPort),
                  0);
        // Only waits and reads nothing, so the reply is still queued when the next exchange
        // begins.
        ASSERT_GT(platform::waitReadable(protocolSocket(), 1s), 0);
    }

    // Waits until a datagram lies in the protocol socket, as a late or
    // duplicated reply does once the network has delivered it.
    static void waitUntilSomethingIsWaiting()
    {
        std::lock_guard lock(tableLock());
        ASSERT_GT(platform::waitReadable(protocolSocket(), 2s), 0);
    }

    // The protocol socket's port, binding it first if it has none yet.
    static std::uint16_t protocolPort()
    {
        std::lock_guard lock(tableLock());
        sockaddr_in name{};
        socklen_t size = sizeof name;
        EXPECT_EQ(getsockname(protocolSocket().descriptor(), reinterpret_cast<sockaddr*>(&name), &size), 0);
        // A socket that has neither been bound nor sent anything reports port 0. Binding to port 0
        // lets the system pick one, and the second getsockname reads which it was.
        if (name.sin_port == 0) {
            EXPECT_EQ(platform::bindTo(protocolSocket(), 0, 0), 0);
            EXPECT_EQ(getsockname(protocolSocket().descriptor(), reinterpret_cast<sockaddr*>(&name), &size), 0);
        }
        return ntohs(name.sin_port);
    }

    DeviceMessage deviceMessage{};

private:
    std::optional<Simulator> simulator_;
};

TEST_F(Exchanges, ASuccessfulChangeSendsOneRequestOrTwoWithTheReboot)
{
    for (const bool reboot : {false, true}) {
        SCOPED_TRACE(reboot ? "with reboot" : "without reboot");
        SimDevice sim = device(1);
        sim.password = "s3cret";
        start({sim});

        EXPECT_EQ(setNetworkConfig(protocolDatagrams(), newAddressFor(sim, "127.0.6.1"), std::string("s3cret"),
                                   ShippedDefaultPassword, &deviceMessage, reboot),
                  ResultOk);

        const auto sent = sentRequests(simulator(), reboot ? RebootRequest : NetConfigRequest);
        ASSERT_EQ(sent.size(), reboot ? 2u : 1u);
        EXPECT_EQ(sent[0].type, NetConfigRequest);
        for (const SentRequest& request : sent) {
            EXPECT_EQ(request.mac, sim.mac);
            EXPECT_EQ(request.password, "s3cret");
        }
        if (reboot) {
            EXPECT_EQ(sent[1].type, RebootRequest);
        }
        // start() was given a copy, so `sim` still has the old address and the change shows only
        // in the simulator's own device.
        const SimDevice now = simulator().devices().at(0);
        EXPECT_EQ(now.ipAddress, address("127.0.6.1"));
        EXPECT_EQ(now.subnetMask, address("255.255.0.0"));
        EXPECT_EQ(now.gateway, address("127.0.0.1"));
    }
}

TEST_F(Exchanges, WithoutAPasswordTheCallersDefaultGoesOut)
{
    SimDevice sim = device(1);
    sim.password = "site-default";
    start({sim});

    // The device accepts only "site-default", so success already shows that the default was used
    // in place of the absent password.
    EXPECT_EQ(setNetworkConfig(protocolDatagrams(), newAddressFor(sim, "127.0.6.1"), std::nullopt, "site-default",
                               &deviceMessage, false),
              ResultOk);
    EXPECT_EQ(sentRequests(simulator(), NetConfigRequest).at(0).password, "site-default");
}

TEST_F(Exchanges, ARefusalReturnsTheDevicesMessageWhenItSendsOneAndNoRebootFollows)
{
    struct Case {
        const char* refusal;
        const char* expected;
    };
    // The second device refuses without a text. The caller's buffer must then keep what it held,
    // which is why it is filled beforehand.
    for (const Case& c : {Case{"Invalid password", "Invalid password"}, Case{"", "untouched"}}) {
        SCOPED_TRACE(c.refusal);
        SimDevice sim = device(1);
        sim.refusalMessage = c.refusal;
        start({sim});
        deviceMessage = {};
        // Nine letters and the terminating zero, so that the comparison below reads a complete
        // string.
        std::copy_n("untouched", 10, deviceMessage.begin());

        EXPECT_EQ(setNetworkConfig(protocolDatagrams(), newAddressFor(sim, "127.0.6.1"), std::string("wrong"),
                                   ShippedDefaultPassword, &deviceMessage, true),
                  ResultRefused);
        EXPECT_STREQ(deviceMessage.data(), c.expected);
        EXPECT_EQ(simulator().requestCount(RebootRequest), 0u);
        EXPECT_EQ(simulator().devices().at(0).ipAddress, sim.ipAddress);
    }
}

TEST_F(Exchanges, NoReplyEndsAfterTheReplyWaitAndSendsNoReboot)
{
    SimDevice sim = device(1);
    sim.silent = true;
    start({sim});

    const auto begin = Clock::now();
    EXPECT_EQ(setNetworkConfig(protocolDatagrams(), newAddressFor(sim, "127.0.6.1"), std::nullopt,
                               ShippedDefaultPassword, &deviceMessage, true),
              ResultNoReply);
    const auto lasted = Clock::now() - begin;

    // With the fixture's reply wait of 300 ms, the exchange has to last at least 300 ms and less
    // than 500 ms.
    EXPECT_GE(lasted, timing().replyWait);
    EXPECT_LT(lasted, timing().replyWait + 200ms);
    EXPECT_EQ(simulator().requestCount(RebootRequest), 0u);
}

TEST_F(Exchanges, ARebootThatGetsNoReplyIsNoReply)
{
    // A device that takes the new address but never answers the reboot.
    ScriptedDevice device({message(NetConfigReply, join({macField(macOf(1)), field(TagResultFlag, {0})}))});
    const NetConfigSettings settings{address("127.0.6.1"), address("255.0.0.0"), 0, macOf(1)};

    EXPECT_EQ(
        setNetworkConfig(protocolDatagrams(), settings, std::nullopt, ShippedDefaultPassword, &deviceMessage, true),
        ResultNoReply);
    // The script's one reply went to the configuration request, so the reboot request was noted
    // and left unanswered. Comparing the whole list also shows that neither request was repeated
    // within the short reply wait.
    EXPECT_EQ(device.requestTypes(), (std::vector<std::uint16_t>{NetConfigRequest, RebootRequest}));
}

TEST_F(Exchanges, ADiscoveryReplyWaitingInTheSocketIsNotTakenForTheReply)
{
    SimDevice answering = device(1);
    SimDevice silent = device(2);
    silent.silent = true;
    start({answering, silent});

    leaveDiscoveryRepliesWaiting();
    EXPECT_EQ(setNetworkConfig(protocolDatagrams(), newAddressFor(silent, "127.0.6.2"), std::nullopt,
                               ShippedDefaultPassword, &deviceMessage, false),
              ResultNoReply);

    // This time the waiting reply comes from the very device that is asked. Its MAC matches, so it
    // has to be ruled out by its type or its time of arrival, and the real reply must still be
    // found.
    leaveDiscoveryRepliesWaiting();
    EXPECT_EQ(setNetworkConfig(protocolDatagrams(), newAddressFor(answering, "127.0.6.1"), std::nullopt,
                               ShippedDefaultPassword, &deviceMessage, false),
              ResultOk);
    EXPECT_EQ(simulator().devices().at(0).ipAddress, address("127.0.6.1"));
}

TEST_F(Exchanges, ALateReplyToAnEarlierExchangeIsPassedOver)
{
    SimDevice late = device(1);
    // With a reply wait of 300 ms this makes 400 ms: the reply comes about 100 ms after the
    // exchange has given up.
    late.replyDelayMs = static_cast<int>(timing().replyWait.count()) + 100;
    SimDevice prompt = device(2);
    start({late, prompt});

    // The late device refuses, after the first exchange has given up on it.
    EXPECT_EQ(setNetworkConfig(protocolDatagrams(), newAddressFor(late, "127.0.6.1"), std::string("wrong"),
                               ShippedDefaultPassword, &deviceMessage, false),
              ResultNoReply);
    // Makes sure the late refusal is queued before the next request goes out. Taking it for the
    // prompt device's answer would give ResultRefused.
    waitUntilSomethingIsWaiting();
    EXPECT_EQ(setNetworkConfig(protocolDatagrams(), newAddressFor(prompt, "127.0.6.2"), std::nullopt,
                               ShippedDefaultPassword, &deviceMessage, false),
              ResultOk);
    EXPECT_EQ(simulator().devices().at(1).ipAddress, address("127.0.6.2"));
}

// Networks duplicate datagrams: the copy of the first refusal must not be
// taken for the answer to the retry with the right password, or the device
// is left with its new address and no reboot.
TEST_F(Exchanges, ADuplicatedRefusalDoesNotAnswerTheRetry)
{
    SimDevice sim = device(1);
    sim.password = "right";
    sim.answerTwice = true;
    start({sim});

    // No password is given, so the shipped default goes out and is refused. The exchange takes one
    // copy of the refusal, and the other turns up in the socket afterwards.
    EXPECT_EQ(setNetworkConfig(protocolDatagrams(), newAddressFor(sim, "127.0.6.1"), std::nullopt,
                               ShippedDefaultPassword, &deviceMessage, true),
              ResultRefused);
    waitUntilSomethingIsWaiting();
    EXPECT_EQ(setNetworkConfig(protocolDatagrams(), newAddressFor(sim, "127.0.6.1"), std::string("right"),
                               ShippedDefaultPassword, &deviceMessage, true),
              ResultOk);
    // Exactly one: the refused attempt asked for a reboot too, but must not have sent the request.
    EXPECT_EQ(simulator().requestCount(RebootRequest), 1u);
    EXPECT_EQ(simulator().devices().at(0).ipAddress, address("127.0.6.1"));
}

// Anyone on the segment can leave a success in the socket before the request
// goes out; it must neither turn a refusal into success nor stand in for a
// device that is silent.
TEST_F(Exchanges, ASuccessReplyWaitingBeforeTheRequestIsPassedOver)
{
    struct Case {
        const char* what;
        bool silent;
        ExchangeResult expected;
    };
    // Names no device, so the MAC cannot rule it out. What disqualifies it is that it came before
    // the request.
    const auto forged = message(NetConfigReply, field(TagResultFlag, {0}));
    for (const Case& c : {Case{"refusing device", false, ResultRefused}, Case{"silent device", true, ResultNoReply}}) {
        SCOPED_TRACE(c.what);
        SimDevice sim = device(1);
        sim.silent = c.silent;
        start({sim});
        platform::Socket forger = platform::createUdpSocket();
        // The protocol socket needs a port before its first request, or the forged reply would
        // have no destination; protocolPort() binds it if necessary.
        ASSERT_EQ(platform::sendTo(forger, forged, address("127.0.0.1"), protocolPort()),
                  static_cast<long>(forged.size()));
        waitUntilSomethingIsWaiting();

        // Asks for a reboot as well: if the forged success were believed, a RebootRequest would
        // follow and the count below would show it.
        EXPECT_EQ(setNetworkConfig(protocolDatagrams(), newAddressFor(sim, "127.0.6.1"), std::string("wrong"),
                                   ShippedDefaultPassword, &deviceMessage, true),
                  c.expected);
        EXPECT_EQ(simulator().requestCount(RebootRequest), 0u);
    }
}

// The protocol carries no request number: a device's reply to an earlier
// request looks like the reply to a later one except by when it came.
TEST_F(Exchanges, ALateReplyOfTheSameDeviceNeverAnswersALaterRequest)
{
    for (const char* firstPassword : {"wrong", "qhzt"}) {
        SCOPED_TRACE(firstPassword);
        SimDevice late = device(1);
        // Applies to both exchanges: each reply comes about 400 ms after its request, past the 300
        // ms wait.
        late.replyDelayMs = static_cast<int>(timing().replyWait.count()) + 100;
        start({late});

        EXPECT_EQ(setNetworkConfig(protocolDatagrams(), newAddressFor(late, "127.0.6.1"), std::string(firstPassword),
                                   ShippedDefaultPassword, &deviceMessage, false),
                  ResultNoReply);
        waitUntilSomethingIsWaiting();
        // The queued reply has the right type and the right MAC, so only its time of arrival tells
        // it apart. The device's own answer to this request again comes too late, which leaves
        // ResultNoReply as the one correct outcome.
        EXPECT_EQ(setNetworkConfig(protocolDatagrams(), newAddressFor(late, "127.0.6.2"), std::nullopt,
                                   ShippedDefaultPassword, &deviceMessage, true),
                  ResultNoReply);
        EXPECT_EQ(simulator().requestCount(RebootRequest), 0u);
    }
}

// Senders that outpace the exchange keep datagrams waiting in its socket to
// the end; passing them over must not carry the wait past its limit.
TEST_F(Exchanges, AStreamOfOtherDatagramsDoesNotStretchTheWait)
{
    sockaddr_in name{};
    {
        // Bound ahead of the exchange because the senders need the port before the first request
        // would have given the socket one.
        std::lock_guard lock(tableLock());
        ASSERT_EQ(platform::bindTo(protocolSocket(), 0, 0), 0);
        socklen_t size = sizeof name;
        ASSERT_EQ(getsockname(protocolSocket().descriptor(), reinterpret_cast<sockaddr*>(&name), &size), 0);
    }
    // Wrong in both type and device, so none of these can end the exchange early.
    const auto stray = message(DiscoveryReply, join({macField(macOf(9)), textField(TagName, std::string(200, 'n'))}));
    std::atomic<bool> stop{false};
    std::vector<std::thread> senders;
    for (int i = 0; i < 4; ++i)
        senders.emplace_back([&] {
            platform::Socket sender = platform::createUdpSocket();
            // Ten reply waits, 3 s here, bound the stream even if `stop` is not set, so an
            // exchange that only ends when the socket runs empty fails the time check and does not
            // hang the test.
            const auto until = Clock::now() + 10 * timing().replyWait;
            while (!stop && Clock::now() < until)
                platform::sendTo(sender, stray, address("127.0.0.1"), ntohs(name.sin_port));
        });

    const auto begin = Clock::now();
    // No simulator was started, so nothing can answer and the whole reply wait has to pass.
    const auto result = setNetworkConfig(protocolDatagrams(), newAddressFor(device(1), "127.0.6.1"), std::nullopt,
                                         ShippedDefaultPassword, &deviceMessage, false);
    const auto lasted = Clock::now() - begin;
    // The senders use `stop`, `stray` and `name` by reference, so they are stopped and joined
    // before the test can leave this scope.
    stop = true;
    for (auto& sender : senders)
        sender.join();

    EXPECT_EQ(result, ResultNoReply);
    // On top of the wait: dropping what the stream queued before the request.
    EXPECT_LT(lasted, timing().replyWait + 200ms * SanitizerSlowdown);
}

TEST_F(Exchanges, AResultFlagOtherThanSuccessOrRefusalIsABadReply)
{
    // Neither 0, which means success, nor 0xFF, which means refusal. A reboot is requested too,
    // and must not follow a flag that cannot be understood.
    for (const std::uint8_t flag : {std::uint8_t{1}, std::uint8_t{0x80}}) {
        SimDevice sim = device(1);
        sim.resultFlag = flag;
        start({sim});
        EXPECT_EQ(setNetworkConfig(protocolDatagrams(), newAddressFor(sim, "127.0.6.1"), std::nullopt,
                                   ShippedDefaultPassword, &deviceMessage, true),
                  ResultBadReply)
            << int{flag};
        EXPECT_EQ(simulator().requestCount(RebootRequest), 0u);
    }
}

// A longer one has its own result, so that no one blames the device for it.
TEST_F(Exchanges, PasswordsUpToTheLimitGoOutWholeAndLongerOnesNotAtAll)
{
    SimDevice sim = device(1);
    sim.password = std::string(MaxPasswordLength, 'p');
    start({sim});

    EXPECT_EQ(setNetworkConfig(protocolDatagrams(), newAddressFor(sim, "127.0.6.1"), sim.password,
                               ShippedDefaultPassword, &deviceMessage, true),
              ResultOk);
    // Index 1 is the reboot request: the longest password must survive in the second message as
    // well as in the first.
    EXPECT_EQ(sentRequests(simulator(), RebootRequest).at(1).password, sim.password);

    // One character over the limit, tried on each way in: as the given password, as the default
    // that replaces a missing one, and in a reboot on its own.
    const std::string tooLong(MaxPasswordLength + 1, 'p');
    EXPECT_EQ(setNetworkConfig(protocolDatagrams(), newAddressFor(sim, "127.0.6.2"), tooLong, ShippedDefaultPassword,
                               &deviceMessage, false),
              ResultPasswordTooLong);
    EXPECT_EQ(setNetworkConfig(protocolDatagrams(), newAddressFor(sim, "127.0.6.2"), std::nullopt, tooLong,
                               &deviceMessage, false),
              ResultPasswordTooLong);
    EXPECT_EQ(rebootDevice(protocolDatagrams(), sim.mac, tooLong, &deviceMessage), ResultPasswordTooLong);
    // A request sent by mistake would be noted with some delay, so the count is taken only after a
    // pause. The two expected are the configuration and reboot requests of the successful change.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(simulator().requests().size(), 2u);
}

TEST_F(Exchanges, ARequestThatCannotLeaveFailsAtOnce)
{
    // A host without a route for the group, and a socket given no adapter.
    ASSERT_EQ(std::system("ip route del 224.0.0.0/4"), 0);
    const auto begin = Clock::now();
    const ExchangeResult result = setNetworkConfig(protocolDatagrams(), newAddressFor(device(1), "127.0.6.1"),
                                                   std::nullopt, ShippedDefaultPassword, &deviceMessage, false);
    const auto lasted = Clock::now() - begin;
    // The route is put back before the results are checked, because later tests in this network
    // need it. The time was taken earlier, so running the command does not count towards it.
    ASSERT_EQ(std::system("ip route add 224.0.0.0/4 dev lo src 127.0.0.1"), 0);

    EXPECT_EQ(result, ResultNetworkFailure);
    // Less than the reply wait shows that the failed send ended the exchange, with no waiting for
    // a reply that could not come.
    EXPECT_LT(lasted, timing().replyWait);
}

TEST_F(Exchanges, WithoutAProtocolSocketNothingIsSent)
{
    {
        // The inner scope releases the lock before the exchanges below, which take it themselves.
        std::lock_guard lock(tableLock());
        protocolSocket().close();
    }
    SimDevice sim = device(1);
    EXPECT_EQ(setNetworkConfig(protocolDatagrams(), newAddressFor(sim, "127.0.6.1"), std::nullopt,
                               ShippedDefaultPassword, &deviceMessage, false),
              ResultNetworkFailure);
    // A reboot on its own does not pass through setNetworkConfig, so the closed socket is checked
    // on this path too.
    EXPECT_EQ(rebootDevice(protocolDatagrams(), sim.mac, ShippedDefaultPassword, &deviceMessage), ResultNetworkFailure);
}

} // namespace
} // namespace quillmere::test
