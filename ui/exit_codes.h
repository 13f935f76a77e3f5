#pragma once

namespace quillmere {

// The window's own exit statuses; the network set-up's negative ones are in
// discovery/worker.h (SetUpResult).
inline constexpr int ExitBadArgument = 1; // an argument was not understood
inline constexpr int ExitOutputLost = 2;  // --help or --version could not be written
inline constexpr int ExitOutOfMemory = 3; // the system had no more memory to give
inline constexpr int ExitTooFewFiles = 4; // the limit on open files leaves the window too few

} // namespace quillmere
