#include "ui/platform_qt/responsive_wait.h"

#include <atomic>
#include <thread>

#include <QEventLoop>
#include <QMetaObject>

namespace quillmere {

namespace {

// Only the user-interface thread waits, so a plain count would do; atomic
// because tests ask from other threads.
std::atomic<int> activeWaits{0};

} // namespace

void waitResponsively(const std::function<void()>& task)
{
    ++activeWaits;
    QEventLoop loop;
    std::atomic<bool> done{false};
    std::thread helper([&] {
        task();
        done.store(true);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // exec() also returns when the application quits; it then returns at
    // once, so the rest of the wait blocks.
    while (!done.load() && loop.exec(QEventLoop::ExcludeUserInputEvents) == 0) {
    }
    helper.join();
    --activeWaits;
}

bool responsiveWaitActive()
{
    return activeWaits.load() > 0;
}

} // namespace quillmere
