#pragma once

namespace quillmere {

// Ends the process at once with `code`, after flushing the standard streams.
// No destructors run, so nothing a discovery cycle may still be using is
// torn down under it.
[[noreturn]] void endProcess(int code);

} // namespace quillmere
