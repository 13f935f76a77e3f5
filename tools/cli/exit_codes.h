#pragma once

namespace quillmere::cli {

// What scripts see. set-ip passes the exchange's result (0 to 4) through as
// it is; the codes below never clash with those meanings.
inline constexpr int ExitOk = 0;
inline constexpr int ExitFailed = 1;        // no reply, not responding, a plan line failed
inline constexpr int ExitUsage = 2;         // wrong arguments or bad input; nothing was sent
inline constexpr int ExitNotFound = 5;      // no device with that MAC answered
inline constexpr int ExitNetworkSetUp = 6;  // the protocol socket could not be set up, or failed

} // namespace quillmere::cli
