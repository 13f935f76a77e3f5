/*
 * Checks how the socket wrappers report failure, first with errors injected through the seam and
 * then with errors from the system itself. An armed failure applies to one kind of call, repeats
 * on each such call and is seen by other threads until clearFailures() is called. The SocketSeam
 * fixture therefore clears it after each test, so that it cannot leak into the next. The last
 * tests arm nothing and cover real errors, the ownership of a descriptor and sockets that hold
 * none.
 */
#include <cerrno>
#include <thread>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <winsock2.h> // the system's own error codes
#endif

#include "platform/ipv4.h"
#include "platform/socket.h"
#include "platform/socket_seam.h"

namespace quillmere::platform {
namespace {

// Kept in host order, so each use has to pass through toNetworkOrder().
constexpr std::uint32_t LoopbackHostOrder = 0x7F000001; // 127.0.0.1

// What the system itself reports, not the test seam.
#ifdef _WIN32
constexpr int AddressNotAvailable = WSAEADDRNOTAVAIL;
constexpr int NotASocket = WSAENOTSOCK;
#else
constexpr int AddressNotAvailable = EADDRNOTAVAIL;
constexpr int NotASocket = EBADF;
#endif

// Windows makes no socket before the library is started; the program starts it first too.
class SocketLibrary : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_EQ(startSocketLibrary(), 0); }
};
// Registered while globals are initialised, before the tests run. GoogleTest takes ownership of
// the environment and deletes it, so nothing here may.
const auto* const socketLibrary = ::testing::AddGlobalTestEnvironment(new SocketLibrary);

// No datagram is sent here: sockets are made, bound to loopback or given
// options, which never reaches a wire.
class SocketSeam : public ::testing::Test {
protected:
    void TearDown() override { seam::clearFailures(); }
};

TEST_F(SocketSeam, StartUpSucceedsUntilMadeToFail)
{
    EXPECT_EQ(startSocketLibrary(), 0);
    seam::failCall(seam::Call::StartUp, 10091);
    // Start-up returns the error code itself, unlike the other wrappers, which return -1 and leave
    // the code to lastSocketError().
    EXPECT_EQ(startSocketLibrary(), 10091);
    EXPECT_EQ(lastSocketError(), 10091);
    seam::clearFailures();
    EXPECT_EQ(startSocketLibrary(), 0);
}

TEST_F(SocketSeam, CreationFailsWithTheChosenError)
{
    seam::failCall(seam::Call::CreateSocket, EMFILE);
    // One armed call covers both functions.
    for (auto create : {createUdpSocket, createTcpSocket}) {
        const Socket socket = create();
        EXPECT_FALSE(socket.valid());
        EXPECT_EQ(socket.descriptor(), -1);
        EXPECT_EQ(lastSocketError(), EMFILE);
    }
    seam::clearFailures();
    EXPECT_TRUE(createUdpSocket().valid());
    EXPECT_TRUE(createTcpSocket().valid());
}

TEST_F(SocketSeam, BindFailsWithTheChosenErrorAndOnlyBind)
{
    Socket socket = createUdpSocket();
    ASSERT_TRUE(socket.valid());
    seam::failCall(seam::Call::Bind, EADDRNOTAVAIL);
    EXPECT_EQ(bindTo(socket, toNetworkOrder(LoopbackHostOrder), 0), -1);
    EXPECT_EQ(lastSocketError(), EADDRNOTAVAIL);
    // A different call on the same socket still works while Bind is armed.
    EXPECT_EQ(setMulticastTtl(socket, 64), 0);
    seam::clearFailures();
    EXPECT_EQ(bindTo(socket, toNetworkOrder(LoopbackHostOrder), 0), 0);
}

// The three setters share one seam call, so arming it once fails them all. After clearing, the
// same socket accepts options again.
TEST_F(SocketSeam, EveryOptionFailsWithTheChosenError)
{
    Socket socket = createUdpSocket();
    ASSERT_TRUE(socket.valid());
    seam::failCall(seam::Call::SetOption, ENOPROTOOPT);
    EXPECT_EQ(setMulticastTtl(socket, 64), -1);
    EXPECT_EQ(lastSocketError(), ENOPROTOOPT);
    EXPECT_EQ(setMulticastInterface(socket, toNetworkOrder(LoopbackHostOrder)), -1);
    EXPECT_EQ(setReceiveBufferSize(socket, 1 << 20), -1);
    EXPECT_EQ(lastSocketError(), ENOPROTOOPT);
    seam::clearFailures();
    EXPECT_EQ(setMulticastTtl(socket, 64), 0);
    EXPECT_EQ(setMulticastInterface(socket, toNetworkOrder(LoopbackHostOrder)), 0);
}

TEST_F(SocketSeam, ArmedOnOneThreadSeenOnAnother)
{
    seam::failCall(seam::Call::CreateSocket, ENFILE);
    int seen = 0;
    std::thread worker([&] {
        Socket socket = createUdpSocket();
        // Read inside the worker, because the system keeps the last error per thread. The join
        // below makes the plain int visible here.
        seen = socket.valid() ? 0 : lastSocketError();
    });
    worker.join();
    EXPECT_EQ(seen, ENFILE);
}

TEST(SocketError, RealFailuresReportTheSystemsError)
{
    // TCP: Wine binds a datagram socket to a foreign address without a word
    // (it binds to any address and filters by interface), Windows does not.
    Socket socket = createTcpSocket();
    ASSERT_TRUE(socket.valid());
    // 192.0.2.1 (a documentation address) is not one of ours.
    const auto foreign = networkOrderFromDottedQuad("192.0.2.1");
    ASSERT_TRUE(foreign.has_value());
    EXPECT_EQ(bindTo(socket, *foreign, 0), -1);
    EXPECT_EQ(lastSocketError(), AddressNotAvailable);
}

TEST(Socket, MoveHandsOverTheDescriptorAndCloseForgetsIt)
{
    Socket first = createUdpSocket();
    const NativeSocket descriptor = first.descriptor();
    ASSERT_GE(descriptor, 0);
    Socket second = std::move(first);
    // The source must give up the descriptor, or two objects would close the same one.
    EXPECT_FALSE(first.valid());
    EXPECT_EQ(second.descriptor(), descriptor);
    Socket third = createTcpSocket();
    // Assigning to a socket that already holds a descriptor: third drops its TCP one and takes
    // over the UDP one.
    third = std::move(second);
    EXPECT_EQ(third.descriptor(), descriptor);
    third.close();
    EXPECT_FALSE(third.valid());
    // Closing again must do nothing: the system may already have given the same number to another
    // socket.
    third.close();
}

// A default-made Socket holds no descriptor. The waits must answer -1 and not 0, which would mean
// a time-out. poll() skips negative descriptors and would simply wait, so the error has to come
// from the wrapper.
TEST(Socket, WaitsOnAnInvalidSocketFailAtOnce)
{
    Socket none;
    EXPECT_EQ(waitReadable(none, std::chrono::milliseconds(500)), -1);
    EXPECT_EQ(lastSocketError(), NotASocket);
    EXPECT_EQ(waitWritable(none, std::chrono::milliseconds(500)), -1);
    EXPECT_EQ(connectTo(none, toNetworkOrder(LoopbackHostOrder), 80, std::chrono::milliseconds(500)), -1);
    EXPECT_EQ(lastSocketError(), NotASocket);
}

} // namespace
} // namespace quillmere::platform
