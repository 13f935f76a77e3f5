#include "tools/devsim/stop_request.h"

#include <csignal>

#include <pthread.h>

namespace quillmere::devsim {

namespace {

sigset_t stopSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

} // namespace

StopRequest::StopRequest()
{
    const sigset_t signals = stopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // A page reader that hangs up must not end the program.
    std::signal(SIGPIPE, SIG_IGN);
}

void StopRequest::wait()
{
    const sigset_t signals = stopSignals();
    int signal = 0;
    sigwait(&signals, &signal);
}

} // namespace quillmere::devsim
