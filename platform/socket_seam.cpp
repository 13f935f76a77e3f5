#include "platform/socket_seam.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace quillmere::platform::seam {

namespace {

// One word per call, so that a test thread arming a failure and a worker
// thread consulting it never see a half-written pair: bit 32 says "fail",
// the low 32 bits hold the error.
constexpr std::uint64_t FailingBit = std::uint64_t{1} << 32;

std::array<std::atomic<std::uint64_t>, 4> failures{};
std::atomic<int> receiveBufferMax{0};

std::atomic<std::uint64_t>& slot(Call call)
{
    return failures[static_cast<std::size_t>(call)];
}

} // namespace

void failCall(Call call, int error)
{
    slot(call).store(FailingBit | static_cast<std::uint32_t>(error));
}

void limitReceiveBuffer(int maxBytes)
{
    receiveBufferMax.store(maxBytes);
}

int receiveBufferLimit()
{
    return receiveBufferMax.load();
}

void clearFailures()
{
    for (auto& failure : failures)
        failure.store(0);
    receiveBufferMax.store(0);
}

bool shouldFail(Call call, int& error)
{
    const std::uint64_t state = slot(call).load();
    if ((state & FailingBit) == 0)
        return false;
    error = static_cast<int>(static_cast<std::uint32_t>(state));
    return true;
}

} // namespace quillmere::platform::seam
