#pragma once

namespace quillmere::platform {

// Once, at the start of main: when memory runs out anywhere in the process,
// on any thread, the program says so on standard error ("PROGRAM: out of
// memory") and ends with `status`, rather than aborting without a word.
void endOnOutOfMemory(const char* programName, int status);

} // namespace quillmere::platform
