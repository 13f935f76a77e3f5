#pragma once

// The test seam of the socket layer: a test makes one kind of call fail with
// a chosen error code, so that the failure paths above it run for real.
// Production code never touches this.

namespace quillmere::platform::seam {

enum class Call { StartUp, CreateSocket, Bind, SetOption };

// Until cleared, every `call` fails; lastSocketError() then gives `error`
// (and startSocketLibrary() returns it).
void failCall(Call call, int error);
void clearFailures();

// Whether `call` is to fail now, and with what error. For the socket layer.
bool shouldFail(Call call, int& error);

} // namespace quillmere::platform::seam
