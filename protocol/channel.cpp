#include "protocol/channel.h"

namespace quillmere {

platform::RecursiveLock& tableLock()
{
    static auto* lock = new platform::RecursiveLock;
    return *lock;
}

MessageBuffer& messageBuffer()
{
    static auto* buffer = new MessageBuffer{};
    return *buffer;
}

platform::Socket& protocolSocket()
{
    static auto* socket = new platform::Socket;
    return *socket;
}

long sendToDevices(platform::Socket& socket, std::span<const std::uint8_t> request)
{
    static const std::uint32_t group = [] {
        std::uint32_t parsed = 0;
        platform::parseDottedQuad(DiscoveryGroup, parsed);
        return parsed;
    }();
    return platform::sendTo(socket, request, group, DiscoveryPort);
}

} // namespace quillmere
