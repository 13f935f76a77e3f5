#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace quillmere::cli {

// One status line on standard error while the tool waits, redrawn in place.
// Shown only when standard error is a terminal and progress is wanted (not
// with --quiet or --json), so pipes, logs and JSON never see it.
void enableProgress(bool wanted);
bool progressEnabled();
void showProgress(const std::string& line);
// Removes the line, so that ordinary output starts at the left margin.
void clearProgress();

// While it lives, counts down once a second on the status line:
// "<prefix>Waiting for 10.0.0.20:80 … 12 s".
class Countdown {
public:
    Countdown(std::string prefix, std::uint32_t address, std::chrono::milliseconds limit);
    ~Countdown();
    Countdown(const Countdown&) = delete;
    Countdown& operator=(const Countdown&) = delete;

private:
    void run(std::string text, std::chrono::steady_clock::time_point end);

    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_;
};

} // namespace quillmere::cli
