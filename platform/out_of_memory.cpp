#include "platform/out_of_memory.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

namespace quillmere::platform {

namespace {

// Written when the process starts, so that saying it needs no memory.
char message[128] = {};
int exitStatus = 1;

[[noreturn]] void outOfMemory()
{
    std::fputs(message, stderr);
    std::fflush(stderr);
    std::_Exit(exitStatus);
}

// A std::bad_alloc thrown without asking the handler (a container's own size
// check, a library's) that nothing caught ends the same way.
[[noreturn]] void uncaught()
{
    if (const std::exception_ptr thrown = std::current_exception()) {
        try {
            std::rethrow_exception(thrown);
        } catch (const std::bad_alloc&) {
            outOfMemory();
        } catch (...) {
        }
    }
    std::abort();
}

} // namespace

void endOnOutOfMemory(const char* programName, int status)
{
    std::snprintf(message, sizeof message, "%s: out of memory\n", programName);
    exitStatus = status;
    std::set_new_handler(outOfMemory);
    std::set_terminate(uncaught);
}

} // namespace quillmere::platform
