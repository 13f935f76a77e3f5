#include "presentation/quiet_wait_field.h"

#include <algorithm>

#include "protocol/timing.h"

namespace quillmere {

std::optional<std::chrono::milliseconds> quietWaitFromText(std::string_view typed)
{
    constexpr std::string_view Blanks = " \t\r\n";
    const std::size_t first = typed.find_first_not_of(Blanks);
    if (first == std::string_view::npos)
        return std::nullopt;
    typed = typed.substr(first, typed.find_last_not_of(Blanks) - first + 1);
    // Counted only up to just past the longest wait, so that no number of digits overflows.
    long long ms = 0;
    for (char c : typed) {
        if (c < '0' || c > '9')
            return std::nullopt;
        ms = std::min(ms * 10 + (c - '0'), static_cast<long long>(LongestQuietWait.count()) + 1);
    }
    return std::clamp(std::chrono::milliseconds(ms), ShortestQuietWait, LongestQuietWait);
}

} // namespace quillmere
