#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace quillmere::test {

// Tells whether another thread could take the table lock right now, that is
// whether the calling thread (or anybody) holds it. The lock is recursive, so
// the caller cannot try it itself; a thread of the probe's own tries it, which
// costs a hand-over rather than a thread per question.
class TableLockProbe {
public:
    TableLockProbe();
    ~TableLockProbe();
    TableLockProbe(const TableLockProbe&) = delete;
    TableLockProbe& operator=(const TableLockProbe&) = delete;

    bool lockFree();

private:
    void serve();

    std::mutex question_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool asked_ = false;
    bool answered_ = false;
    bool answer_ = false;
    bool ending_ = false;
    std::thread thread_;
};

} // namespace quillmere::test
