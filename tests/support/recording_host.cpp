/*
 * Turns each request to the host into a HostCall and appends it to a list that tests query or wait
 * on. A request first passes through seen(), which asks the probe about the table lock, and then
 * through record(), which stores it under mutex_ and wakes the waiters. The queries work on
 * copies, save waitFor().
 */
#include "tests/support/recording_host.h"

#include "protocol/channel.h"

namespace quillmere::test {

namespace {

bool protocolSocketOpen()
{
    // The lock is recursive, so this also works when the calling thread already holds it.
    std::lock_guard lock(tableLock());
    return protocolSocket().valid();
}

} // namespace

void PrintTo(HostCall::Kind kind, std::ostream* out)
{
    // Indexed by the enum's value, so the order must follow Kind.
    static constexpr const char* Names[] = {"Update", "Finished", "AdapterChoice", "MessageBox", "Exit"};
    *out << Names[kind];
}

void RecordingHost::postUpdateDiscovery()
{
    record(seen({HostCall::Update}));
}

void RecordingHost::postFinishedDiscovery()
{
    HostCall call = seen({HostCall::Finished});
    // Runs before the call is recorded, so whoever waits for Finished also finds the hook's work
    // done.
    if (finishedDiscovery)
        finishedDiscovery();
    record(call);
}

void RecordingHost::runAdapterChoice()
{
    record(seen({HostCall::AdapterChoice}));
    // Recorded first here: a waiter may go on while the hook is still running.
    if (adapterChoice)
        adapterChoice();
}

void RecordingHost::showMessageBox(const std::string& caption, const std::string& text)
{
    HostCall call = seen({HostCall::MessageBox, caption, text});
    call.socketOpen = protocolSocketOpen();
    record(call);
}

void RecordingHost::exitProcess(int code)
{
    HostCall call = seen({HostCall::Exit});
    call.exitCode = code;
    call.socketOpen = protocolSocketOpen();
    record(call);
}

std::vector<HostCall> RecordingHost::calls() const
{
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<HostCall::Kind> RecordingHost::kinds() const
{
    std::vector<HostCall::Kind> kinds;
    for (const HostCall& call : calls())
        kinds.push_back(call.kind);
    return kinds;
}

std::size_t RecordingHost::count(HostCall::Kind kind) const
{
    std::size_t found = 0;
    for (const HostCall& call : calls())
        found += call.kind == kind ? 1 : 0;
    return found;
}

std::vector<HostCall::Kind> RecordingHost::callsUnderTableLock() const
{
    std::vector<HostCall::Kind> held;
    for (const HostCall& call : calls())
        if (call.kind != HostCall::Update && !call.tableLockFree)
            held.push_back(call.kind);
    return held;
}

bool RecordingHost::waitFor(HostCall::Kind kind, std::size_t wanted, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] {
        // Counts in place, since count() would lock mutex_ a second time. Calls recorded before
        // the wait began count too.
        std::size_t found = 0;
        for (const HostCall& call : calls_)
            found += call.kind == kind ? 1 : 0;
        return found >= wanted;
    });
}

HostCall RecordingHost::seen(HostCall call)
{
    call.tableLockFree = probe_.lockFree();
    return call;
}

void RecordingHost::record(HostCall call)
{
    {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }
    changed_.notify_all();
}

} // namespace quillmere::test
