#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

struct xcb_connection_t;

namespace quillmere::test {

// Plays the desktop's part in the window manager's liveness check: from an X
// connection of its own it sends _NET_WM_PING to a window at a steady pace
// and records when each answer came back. GNOME and KDE offer "Force Quit"
// when such pings go unanswered for a few seconds.
class LivenessPinger {
public:
    using Clock = std::chrono::steady_clock;

    // Connects to $DISPLAY and starts pinging `window` (an X window id).
    LivenessPinger(std::uint32_t window, std::chrono::milliseconds interval);
    ~LivenessPinger();
    LivenessPinger(const LivenessPinger&) = delete;
    LivenessPinger& operator=(const LivenessPinger&) = delete;

    bool connected() const { return connected_; }

    struct Ping {
        Clock::time_point sent;
        std::optional<Clock::time_point> answered;
    };
    std::vector<Ping> pings() const;

    // The longest that a ping sent in [from, to] waited for its answer; one
    // still unanswered counts until now.
    std::chrono::milliseconds worstWait(Clock::time_point from, Clock::time_point to) const;
    std::size_t answeredCount(Clock::time_point from, Clock::time_point to) const;

private:
    void run();
    void sendPing();
    void readAnswers();

    xcb_connection_t* connection_ = nullptr;
    bool connected_ = false;
    std::uint32_t window_;
    std::uint32_t protocolsAtom_ = 0;
    std::uint32_t pingAtom_ = 0;
    std::chrono::milliseconds interval_;
    mutable std::mutex mutex_;
    std::vector<Ping> pings_; // ping n carries n + 1 as its timestamp
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace quillmere::test
