/*
 * Flushes the open C output streams, then ends without running atexit handlers.
 */
#include "ui/platform_qt/process_end.h"

#include <cstdio>
#include <cstdlib>

namespace quillmere {

void endProcess(int code)
{
    std::fflush(nullptr);
    std::_Exit(code);
}

} // namespace quillmere
