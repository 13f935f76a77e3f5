#pragma once

#include "platform/socket_seam.h"

namespace quillmere::platform {

// For the socket layer's own files and the fakes that stand in for it: makes
// `error` this thread's lastSocketError() and returns -1, the failure result
// of every call.
int failSocketCall(int error);

// Whether a test has made `call` fail; if so its error is this thread's
// lastSocketError() (and errno) and, when asked, `*injected`.
bool injectedFailure(seam::Call call, int* injected = nullptr);

} // namespace quillmere::platform
