/*
 * Pings an X window from a thread of its own and notes when each ping went out and when its answer
 * arrived. The constructor finishes the connection's set-up before it starts that thread, which
 * then does all the talking until it is joined. The list of pings is shared under mutex_, and the
 * queries work on a copy.
 */
#include "tests/support/liveness_pinger.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <xcb/xcb.h>

namespace quillmere::test {

namespace {

std::uint32_t internAtom(xcb_connection_t* connection, const char* name)
{
    const auto cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    // A failed request gives no reply; 0, which is no atom, then stands for it.
    const std::uint32_t atom = reply != nullptr ? reply->atom : 0;
    std::free(reply);
    return atom;
}

} // namespace

LivenessPinger::LivenessPinger(std::uint32_t window, std::chrono::milliseconds interval)
    : window_(window), interval_(interval)
{
    connection_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection_) != 0)
        return;
    protocolsAtom_ = internAtom(connection_, "WM_PROTOCOLS");
    pingAtom_ = internAtom(connection_, "_NET_WM_PING");
    // Answers go to the root window, to whoever listens there for structure
    // events: the window manager, and us.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
    connected_ = protocolsAtom_ != 0 && pingAtom_ != 0;
    if (connected_)
        thread_ = std::thread([this] { run(); });
}

LivenessPinger::~LivenessPinger()
{
    stop_ = true;
    // The thread uses the connection, so it must end before the disconnect; its poll lasts at most
    // about one interval.
    if (thread_.joinable())
        thread_.join();
    xcb_disconnect(connection_);
}

void LivenessPinger::run()
{
    auto next = Clock::now();
    while (!stop_) {
        if (Clock::now() >= next) {
            sendPing();
            // Counted from the planned time, not from now, so that delays don't add up: at 500 ms,
            // a ping sent late at 510 is still followed by one due at 1000.
            next += interval_;
        }
        const auto untilNext = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now());
        pollfd descriptor{xcb_get_file_descriptor(connection_), POLLIN, 0};
        poll(&descriptor, 1, static_cast<int>(std::max<std::int64_t>(0, untilNext.count())));
        readAnswers();
    }
}

void LivenessPinger::sendPing()
{
    std::uint32_t timestamp = 0;
    {
        std::lock_guard lock(mutex_);
        // Stored before it is sent, so that its answer finds an entry. The size after the push is
        // the timestamp: the first ping carries 1 and sits at index 0.
        pings_.push_back(Ping{Clock::now(), std::nullopt});
        timestamp = static_cast<std::uint32_t>(pings_.size());
    }
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window_;
    event.type = protocolsAtom_;
    event.data.data32[0] = pingAtom_;
    event.data.data32[1] = timestamp;
    event.data.data32[2] = window_;
    xcb_send_event(connection_, 0, window_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(connection_);
}

void LivenessPinger::readAnswers()
{
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        // The top bit marks events made by SendEvent, as the answers are: 161 & 0x7F gives 33, a
        // client message.
        if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
            const std::uint32_t timestamp = message->data.data32[1];
            if (message->type == protocolsAtom_ && message->data.data32[0] == pingAtom_) {
                std::lock_guard lock(mutex_);
                // Timestamps outside the list are ignored, and a repeated answer leaves the first
                // arrival time.
                if (timestamp >= 1 && timestamp <= pings_.size() && !pings_[timestamp - 1].answered)
                    pings_[timestamp - 1].answered = Clock::now();
            }
        }
        std::free(event);
    }
}

std::vector<LivenessPinger::Ping> LivenessPinger::pings() const
{
    std::lock_guard lock(mutex_);
    return pings_;
}

std::chrono::milliseconds LivenessPinger::worstWait(Clock::time_point from, Clock::time_point to) const
{
    const auto now = Clock::now();
    // Stays zero when no ping falls in the range. With now at 900 ms, a ping sent at 100 and
    // answered at 130 gives 30, one sent at 200 and unanswered gives 700, so the result is 700.
    Clock::duration worst{};
    for (const Ping& ping : pings())
        if (ping.sent >= from && ping.sent <= to)
            worst = std::max(worst, ping.answered.value_or(now) - ping.sent);
    return std::chrono::duration_cast<std::chrono::milliseconds>(worst);
}

std::size_t LivenessPinger::answeredCount(Clock::time_point from, Clock::time_point to) const
{
    const auto all = pings();
    return static_cast<std::size_t>(std::count_if(all.begin(), all.end(), [&](const Ping& ping) {
        return ping.sent >= from && ping.sent <= to && ping.answered.has_value();
    }));
}

} // namespace quillmere::test
