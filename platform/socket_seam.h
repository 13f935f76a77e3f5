#pragma once

// The test seam of the socket layer: a test makes one kind of call fail with
// a chosen error code, so that the failure paths above it run for real.
// Production code never touches this.

namespace quillmere::platform::seam {

enum class Call { StartUp, CreateSocket, Bind, SetOption };

// Until cleared, every `call` fails; lastSocketError() then gives `error`
// (and startSocketLibrary() returns it).
void failCall(Call call, int error);

// Until cleared, receive buffers are granted as on a host whose
// net.core.rmem_max is `maxBytes`, to a process without the privilege to
// exceed it: a larger SO_RCVBUF request is cut to `maxBytes` (which the
// kernel then reports doubled) and SO_RCVBUFFORCE is refused with EPERM.
// The sysctl itself is left alone: it is the host's, not the test's.
void limitReceiveBuffer(int maxBytes);
// The limit set, or 0 for none. For the socket layer.
int receiveBufferLimit();

// Lifts every injected failure and limit.
void clearFailures();

// Whether `call` is to fail now, and with what error. For the socket layer.
bool shouldFail(Call call, int& error);

} // namespace quillmere::platform::seam
