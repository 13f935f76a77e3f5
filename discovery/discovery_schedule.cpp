#include "discovery/discovery_schedule.h"

#include <algorithm>

namespace quillmere {

namespace {

// The two repeats every cycle makes, in quarters of the quiet wait.
constexpr int FirstRepeatQuarter = 1;
constexpr int SecondRepeatQuarter = 3;
// When none of those three drew a single reply, one more, in eighths of the quiet wait.
constexpr int SilenceRepeatEighth = 7;
// Replies closer together than this part of the quiet wait are one stream.
constexpr int StreamGapPart = 40;

} // namespace

std::optional<DiscoverySchedule::Duration> DiscoverySchedule::nextRequest() const
{
    if (requests_ == 0)
        return Duration{0};
    if (requests_ >= MostDiscoveryRequests)
        return std::nullopt;
    if (requests_ < CleanLinkRequests)
        return quietWait_ * (requests_ == 1 ? FirstRepeatQuarter : SecondRepeatQuarter) / 4;
    if (silenceRepeatDue())
        return quietWait_ * SilenceRepeatEighth / 8;
    const bool lastLost = anyDevice_ && !repliedSinceLastRequest_ && silentBeforeLast_ == 0;
    if (!newSinceLastRequest_ && !seeking_ && !lastLost)
        return std::nullopt;
    return lastRequest_ + quietWait_ / 2;
}

DiscoverySchedule::Duration DiscoverySchedule::quietEnd() const
{
    const Duration quiet = quietFrom_ + quietWait_;
    if (const auto due = nextRequest(); seeking_ && due)
        return std::max(quiet, *due);
    return quiet;
}

void DiscoverySchedule::requestSent(Duration at, bool wentOut)
{
    // Only a repeat that expects more answers restarts the quiet wait; the
    // fixed ones and the one after silence lie inside the first one.
    if (requests_ >= CleanLinkRequests && !silenceRepeatDue())
        quietFrom_ = std::max(quietFrom_, at);
    ++requests_;
    lastRequest_ = at;
    newSinceLastRequest_ = newSinceLastRequest_ && !wentOut;
    if (wentOut && requests_ > 1)
        silentBeforeLast_ = repliedSinceLastRequest_ ? 0 : silentBeforeLast_ + 1;
    repliedSinceLastRequest_ = repliedSinceLastRequest_ && !wentOut;
    if (wentOut) {
        streamEndedSinceLastRequest_ = !lastHeard_ || at - *lastHeard_ >= quietWait_ / StreamGapPart;
        repeatedSinceLastRequest_ = false;
    }
}

void DiscoverySchedule::heard(Duration at, std::size_t newDevices, std::size_t repeated)
{
    if (newDevices + repeated == 0)
        return;
    repliedSinceLastRequest_ = true;
    if (lastHeard_ && at - *lastHeard_ >= quietWait_ / StreamGapPart)
        streamEndedSinceLastRequest_ = true;
    lastHeard_ = at;
    if (newDevices > 0) {
        // Those taken together with the first answer again may still be the
        // stream's: only later ones count for the repeat.
        if (streamEndedSinceLastRequest_ || repeatedSinceLastRequest_)
            newSinceLastRequest_ = true;
        anyDevice_ = true;
        quietFrom_ = std::max(quietFrom_, at);
    }
    if (repeated > 0)
        repeatedSinceLastRequest_ = true;
}

} // namespace quillmere
