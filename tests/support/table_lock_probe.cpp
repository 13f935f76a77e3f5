/*
 * Answers whether the table lock is free by handing the question to a standing thread: lockFree()
 * sets asked_ and sleeps until serve() has tried the lock and set answered_. Both sides wait on
 * the one condition variable, and mutex_ guards the flags.
 */
#include "tests/support/table_lock_probe.h"

#include "protocol/channel.h"

namespace quillmere::test {

TableLockProbe::TableLockProbe() : thread_([this] { serve(); })
{
}

TableLockProbe::~TableLockProbe()
{
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

bool TableLockProbe::lockFree()
{
    // One question at a time: the worker and the test thread may both ask.
    std::lock_guard question(question_);
    std::unique_lock lock(mutex_);
    asked_ = true;
    answered_ = false;
    changed_.notify_all();
    changed_.wait(lock, [this] { return answered_; });
    return answer_;
}

void TableLockProbe::serve()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return asked_ || ending_; });
        if (ending_)
            return;
        asked_ = false;
        // try_lock returns at once, so a held lock gives false instead of blocking the asker.
        answer_ = tableLock().try_lock();
        if (answer_)
            tableLock().unlock();
        answered_ = true;
        changed_.notify_all();
    }
}

} // namespace quillmere::test
