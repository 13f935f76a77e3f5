#include "platform/out_of_memory.h"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace quillmere::platform {

namespace {

// Written when the process starts, so that saying it needs no memory.
char message[128] = {};
int exitStatus = 1;

void outOfMemory()
{
    std::fputs(message, stderr);
    std::fflush(stderr);
    std::_Exit(exitStatus);
}

} // namespace

void endOnOutOfMemory(const char* programName, int status)
{
    std::snprintf(message, sizeof message, "%s: out of memory\n", programName);
    exitStatus = status;
    std::set_new_handler(outOfMemory);
}

} // namespace quillmere::platform
