/*
 * Turns a console control event into a set event object: Windows runs the handler on a thread of
 * its own, and wait() sleeps until it has fired.
 */
#include "tools/devsim/stop_request.h"

#include <windows.h>

namespace quillmere::devsim {

namespace {

HANDLE stopped = nullptr;

BOOL WINAPI requestStop(DWORD)
{
    SetEvent(stopped);
    return TRUE;
}

} // namespace

StopRequest::StopRequest()
{
    stopped = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(requestStop, TRUE);
}

void StopRequest::wait()
{
    WaitForSingleObject(stopped, INFINITE);
}

} // namespace quillmere::devsim
