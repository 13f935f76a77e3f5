// The floor a discovery can reach: one DiscoveryRequest, then a bare
// recvmmsg loop that counts datagrams until the network has been quiet for a
// second, with nothing decoded or kept. The command line's figures are put
// beside this one. Sends, so it runs only in a private namespace:
//   tests/netns/run-isolated --loopback -- quillmere_bench_plain_receive [--rmem-max BYTES]
// --rmem-max asks for the buffer an ordinary user gets where
// net.core.rmem_max is BYTES (212992 on a stock kernel), as the engine's
// benchmarks grant it.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "protocol/message.h"
#include "tests/support/isolation.h"

namespace {

constexpr int BatchSize = 64;
constexpr int QuietMs = 1000;
constexpr int ReceiveBuffer = 4 << 20; // what the engine asks for

} // namespace

int main(int argc, char** argv)
{
    using namespace quillmere;
    int receiveBuffer = ReceiveBuffer;
    if (argc == 3 && std::strcmp(argv[1], "--rmem-max") == 0) {
        receiveBuffer = std::atoi(argv[2]);
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: %s [--rmem-max BYTES]\n", argv[0]);
        return 2;
    }
    test::requireIsolatedNetwork();
    const int socket = ::socket(AF_INET, SOCK_DGRAM, 0);
    setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    std::array<std::uint8_t, MessageBufferSize> request{};
    const std::size_t size = buildDiscoveryRequest(request);
    sockaddr_in group{};
    group.sin_family = AF_INET;
    group.sin_port = htons(DiscoveryPort);
    inet_pton(AF_INET, DiscoveryGroup, &group.sin_addr);
    if (sendto(socket, request.data(), size, 0, reinterpret_cast<const sockaddr*>(&group), sizeof group) < 0) {
        std::perror("sendto");
        return 1;
    }

    std::vector<std::uint8_t> slots(BatchSize * MessageBufferSize);
    std::array<iovec, BatchSize> parts{};
    std::array<mmsghdr, BatchSize> headers{};
    for (int i = 0; i < BatchSize; ++i) {
        parts[i] = {slots.data() + i * MessageBufferSize, MessageBufferSize};
        headers[i].msg_hdr.msg_iov = &parts[i];
        headers[i].msg_hdr.msg_iovlen = 1;
    }
    long received = 0;
    pollfd readable{socket, POLLIN, 0};
    while (poll(&readable, 1, QuietMs) > 0) {
        const int taken = recvmmsg(socket, headers.data(), BatchSize, MSG_DONTWAIT, nullptr);
        if (taken > 0)
            received += taken;
    }
    std::printf("received=%ld\n", received);
    close(socket);
    return 0;
}
