#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

namespace quillmere {

// At most this many discovery requests in one cycle.
inline constexpr std::size_t MostDiscoveryRequests = 8;
// As many as a cycle sends on a link that loses nothing: the first and two repeats.
inline constexpr std::size_t CleanLinkRequests = 3;
// As many as a cycle sends when nothing answers: those and one after the silence.
inline constexpr std::size_t SilentLinkRequests = CleanLinkRequests + 1;

// A cycle that finds the replies to the one before waiting (they came after
// it had ended) waits this many times the quiet wait: the link is slow.
inline constexpr int LateRepliesWaitFactor = 3;

// When a discovery cycle sends its request and when it ends, as times since
// its first request. Datagrams get lost on Wi-Fi bridges and busy switches
// (the radio never retransmits multicast), so the request goes again a
// quarter and three quarters into the quiet wait, and then every half quiet
// wait for as long as the one before brought a device not seen before in the
// cycle, or the device sought has not answered yet. When none of the first
// three drew a single reply, all three may have been lost on the way: one
// more goes out seven eighths into the quiet wait, which it does not
// prolong, so that "nothing there" still takes one quiet wait. A burst of thousands of
// first answers may still be arriving when a repeat goes out: its new
// devices are the repeat's finds only once that stream has paused or the
// answers of devices already seen have begun. A repeat that drew no
// reply at all, not even from the devices already seen, was itself lost on
// the way: once some device has answered, it is sent again, though not after
// two such in a row (the devices have gone quiet). Only a new device starts
// the quiet wait afresh, so the repeats' duplicates cost a clean link no time:
// the cycle ends a quiet wait after the last new device, or after the first
// request when none answers. A repeat made because more is expected gets a
// whole quiet wait for its own replies.
//
// Plain value: the cycle tells it what happened and asks what is due; it
// neither sends nor waits, so the same schedule can drive requests on any
// number of adapters.
class DiscoverySchedule {
public:
    using Duration = std::chrono::milliseconds;

    explicit DiscoverySchedule(Duration quietWait) : quietWait_(quietWait) {}

    // When the next request is due (it may be past); none once no more goes out.
    std::optional<Duration> nextRequest() const;
    // The request that was due went out at `at`, or failed to: then the
    // devices new before it still call for a repeat.
    void requestSent(Duration at, bool wentOut = true);
    // Replies taken at `at`: `newDevices` of them from devices not seen
    // before in this cycle, `repeated` from devices already held.
    void heard(Duration at, std::size_t newDevices, std::size_t repeated);
    // While a sought device has not answered, the repeats go on.
    void setSeeking(bool seeking) { seeking_ = seeking; }

    // When the cycle ends unless a new device arrives first: never before a
    // repeat for a device sought.
    Duration quietEnd() const;
    std::size_t requests() const { return requests_; }

private:
    // The request after the first three when none of them drew a reply.
    bool silenceRepeatDue() const { return requests_ == CleanLinkRequests && !lastHeard_; }

    Duration quietWait_;
    std::size_t requests_ = 0;
    Duration lastRequest_{0};
    Duration quietFrom_{0};
    bool newSinceLastRequest_ = false;
    bool repliedSinceLastRequest_ = false;
    // Whether the stream of replies that ran when the last request went out
    // has paused since, or a device already held has answered again.
    bool streamEndedSinceLastRequest_ = true;
    bool repeatedSinceLastRequest_ = false;
    std::optional<Duration> lastHeard_;
    // Requests before the last one that drew nothing, in a row.
    std::size_t silentBeforeLast_ = 0;
    bool anyDevice_ = false;
    bool seeking_ = false;
};

} // namespace quillmere
