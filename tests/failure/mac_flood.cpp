// A flood of replies from devices that do not exist: every DiscoveryRequest
// is answered with COUNT replies, each from a MAC of its own, paced so that
// most of them reach a receiver that keeps up. Inside a private namespace
// only: mac_flood COUNT.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "protocol/message.h"
#include "tests/support/isolation.h"
#include "tools/devsim/reply_encoder.h"

int main(int argc, char** argv)
{
    using namespace quillmere;
    test::requireIsolatedNetwork();
    const long count = argc > 1 ? std::atol(argv[1]) : 0;
    const int listener = socket(AF_INET, SOCK_DGRAM, 0);
    const int on = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_port = htons(DiscoveryPort);
    ip_mreq group{};
    group.imr_multiaddr.s_addr = inet_addr("224.0.5.128");
    group.imr_interface.s_addr = htonl(INADDR_LOOPBACK);
    if (count <= 0 || bind(listener, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0
        || setsockopt(listener, IPPROTO_IP, IP_ADD_MEMBERSHIP, &group, sizeof group) != 0) {
        std::perror("mac_flood");
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    devsim::SimDevice device;
    device.mac = {0x02, 0x77, 0, 0, 0, 0};
    device.ipAddress = inet_addr("127.0.5.10");
    for (;;) {
        unsigned char request[1500];
        sockaddr_in from{};
        socklen_t fromSize = sizeof from;
        if (recvfrom(listener, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&from), &fromSize) <= 0)
            continue;
        for (long i = 0; i < count; ++i) {
            device.mac[3] = static_cast<std::uint8_t>(i >> 16);
            device.mac[4] = static_cast<std::uint8_t>(i >> 8);
            device.mac[5] = static_cast<std::uint8_t>(i);
            const auto reply = devsim::encodeDiscoveryReply(device);
            sendto(listener, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), fromSize);
            // About 200,000 a second, as the flood that was measured.
            if (i % 1000 == 999)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}
