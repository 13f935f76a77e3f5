#pragma once

namespace quillmere::platform {

// For the socket layer's own files and the fakes that stand in for it: makes
// `error` this thread's lastSocketError() and returns -1, the failure result
// of every call.
int failSocketCall(int error);

} // namespace quillmere::platform
