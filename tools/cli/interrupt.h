#pragma once

namespace quillmere::cli {

// From now on Ctrl+C (SIGINT) does not end the process but is noted, so
// that a command that runs until it is stopped finishes the device in hand
// and ends with its summary.
void noteInterrupts();
bool interrupted();

// Sleeps for `milliseconds`, or until Ctrl+C comes.
void sleepUnlessInterrupted(int milliseconds);

} // namespace quillmere::cli
