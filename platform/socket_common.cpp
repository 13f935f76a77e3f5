// What both socket implementations share: this thread's last error, the
// failures a test injects, the moves of the owning handle and the dotted quad.
#include "platform/socket.h"

#include <bit>
#include <cerrno>
#include <cstdio>

#include "platform/socket_error.h"
#include "platform/socket_seam.h"

namespace quillmere::platform {

namespace {

thread_local int lastError = 0;

// The same swap both ways, and none on a big-endian host.
constexpr std::uint32_t networkOrder(std::uint32_t value)
{
    if constexpr (std::endian::native == std::endian::big)
        return value;
    return (value >> 24) | ((value >> 8) & 0xFF00) | ((value << 8) & 0xFF0000) | (value << 24);
}

// Only decimal digits, 1 to 3 of them, no leading zero (so "010" is never
// read as either ten or eight), value at most 255.
bool parseField(const char*& text, std::uint32_t& value)
{
    const char* start = text;
    value = 0;
    while (*text >= '0' && *text <= '9') {
        if (text - start == 3)
            return false;
        value = value * 10 + static_cast<std::uint32_t>(*text - '0');
        ++text;
    }
    const auto digits = text - start;
    return digits > 0 && !(digits > 1 && *start == '0') && value <= 255;
}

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

bool parseDottedQuad(const char* text, std::uint32_t& address)
{
    if (!text)
        return false;
    std::uint32_t hostOrder = 0;
    for (int field = 0; field < 4; ++field) {
        if (field > 0 && *text++ != '.')
            return false;
        std::uint32_t value = 0;
        if (!parseField(text, value))
            return false;
        hostOrder = (hostOrder << 8) | value;
    }
    if (*text != '\0')
        return false;
    address = networkOrder(hostOrder);
    return true;
}

char* formatDottedQuad(std::uint32_t address, char* buffer)
{
    const std::uint32_t value = networkOrder(address);
    std::snprintf(buffer, 16, "%u.%u.%u.%u", (value >> 24) & 0xFF, (value >> 16) & 0xFF, (value >> 8) & 0xFF,
                  value & 0xFF);
    return buffer;
}

} // namespace quillmere::platform
