#pragma once

#include <chrono>
#include <optional>
#include <string_view>

// The field of Wait for Replies, the same in both windows: it takes
// ShortestQuietWait to LongestQuietWait (protocol/timing.h) and steps by
// QuietWaitStep, and a typed text means a wait by quietWaitFromText.

namespace quillmere {

// A step a user notices; the bounds themselves stay reachable by typing.
inline constexpr std::chrono::milliseconds QuietWaitStep{500};

// A whole number of milliseconds, blanks around it allowed, brought within
// the bounds as the setting is; none for anything else (empty, a sign, a
// unit, a separator), which the window refuses.
std::optional<std::chrono::milliseconds> quietWaitFromText(std::string_view typed);

} // namespace quillmere
