#pragma once

#include <condition_variable>
#include <mutex>

namespace quillmere::platform {

// A lock that the thread holding it may take again; each take is matched by
// one release. The discovery cycle holds it and stores records under it.
using RecursiveLock = std::recursive_mutex;

// A plain mutex that is taken on one thread and may be tried on another.
using Mutex = std::mutex;

// An auto-reset event: set() lets exactly one wait() through, however many
// times it was called before that wait.
class Event {
public:
    explicit Event(bool initiallySignalled) : signalled_(initiallySignalled) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void set();
    void wait();
    // Waits at most `milliseconds`; true when the event was signalled.
    bool waitFor(int milliseconds);

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool signalled_;
};

} // namespace quillmere::platform
