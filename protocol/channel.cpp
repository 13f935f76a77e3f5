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

} // namespace quillmere
