// What both socket implementations share: this thread's last error, the
// failures a test injects, and the moves of the owning handle.
#include "platform/socket.h"

#include <cerrno>

#include "platform/socket_error.h"
#include "platform/socket_seam.h"

namespace quillmere::platform {

namespace {

thread_local int lastError = 0;

} // namespace

int failSocketCall(int error)
{
    lastError = error;
    return -1;
}

bool injectedFailure(seam::Call call, int* injected)
{
    int error = 0;
    if (!seam::shouldFail(call, error))
        return false;
    lastError = error;
    errno = error;
    if (injected)
        *injected = error;
    return true;
}

int lastSocketError()
{
    return lastError;
}

Socket::~Socket()
{
    close();
}

Socket::Socket(Socket&& other) noexcept : descriptor_(other.descriptor_)
{
    other.descriptor_ = NoSocket;
}

Socket& Socket::operator=(Socket&& other) noexcept
{
    if (this != &other) {
        close();
        descriptor_ = other.descriptor_;
        other.descriptor_ = NoSocket;
    }
    return *this;
}

} // namespace quillmere::platform
