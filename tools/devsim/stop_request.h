#pragma once

namespace quillmere::devsim {

// Ctrl+C, or the request to end that a service manager or a test sends
// (SIGTERM), taken by the thread that waits for it instead of by whichever
// thread it lands on. Made before any other thread starts, which then leave
// it alone too. One implementation per system.
class StopRequest {
public:
    StopRequest();
    StopRequest(const StopRequest&) = delete;
    StopRequest& operator=(const StopRequest&) = delete;

    // Returns once the request came.
    void wait();
};

} // namespace quillmere::devsim
