#pragma once

#include "protocol/exchange_result.h"

namespace quillmere::cli {

// What scripts see: one meaning each, the same for every command.
inline constexpr int ExitOk = 0;
inline constexpr int ExitNoReply = 1;      // no reply, or not reachable
inline constexpr int ExitUsage = 2;        // wrong arguments or bad input; nothing was sent
inline constexpr int ExitBadReply = 3;     // the device's reply could not be understood
inline constexpr int ExitRefused = 4;      // the device refused the password
inline constexpr int ExitNotFound = 5;     // no device with that MAC answered
inline constexpr int ExitNetwork = 6;      // the network failed: set-up, send or receive
inline constexpr int ExitNotAnswering = 7; // done, but the device does not answer on port 80 afterwards
inline constexpr int ExitNotConfirmed = 8; // the device took the settings, but does not answer the discovery at them
inline constexpr int ExitOutputFailed =
    9; // what the command wrote (standard output, its record) could not all be written
inline constexpr int ExitOutOfMemory = 10;        // the system had no more memory to give
inline constexpr int ExitRestartUnconfirmed = 11; // set, but no reply confirmed the device's restart
inline constexpr int ExitUnconfirmed = 12; // no reply confirmed the change, nor did a search: not known whether set

// The exit status for an exchange's result.
int exitStatusFor(ExchangeResult result);

} // namespace quillmere::cli
