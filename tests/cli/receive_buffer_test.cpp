#include <unistd.h>

#include <gtest/gtest.h>

#include "discovery/worker.h"
#include "platform/socket.h"
#include "platform/socket_seam.h"
#include "tools/cli/engine_session.h"

namespace quillmere::cli {
namespace {

// No datagram is sent: a socket is made and given its receive buffer.
TEST(ReceiveBufferNote, SaysWhatAnOrdinaryUserWasGrantedAndNothingWhenItIsWhole)
{
    platform::seam::limitReceiveBuffer(212992); // a stock kernel's net.core.rmem_max
    platform::Socket limited = platform::createUdpSocket();
    ASSERT_EQ(platform::setReceiveBufferSize(limited, ProtocolReceiveBufferBytes), 0);
    const std::string note = receiveBufferNote(limited);
    EXPECT_NE(note.find("granted a receive buffer of 425984 bytes, not the 8388608 asked for"), std::string::npos)
        << note;
    platform::seam::clearFailures();

    // Whole only with privilege past this host's own limit.
    if (geteuid() == 0) {
        platform::Socket whole = platform::createUdpSocket();
        ASSERT_EQ(platform::setReceiveBufferSize(whole, ProtocolReceiveBufferBytes), 0);
        EXPECT_EQ(receiveBufferNote(whole), "");
    }
}

} // namespace
} // namespace quillmere::cli
