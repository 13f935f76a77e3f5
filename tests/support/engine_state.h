#pragma once

#include <string>
#include <vector>

#include "protocol/timing.h"

namespace quillmere::test {

// Leaves the engine's process-wide objects (the list in DEVELOPERS.md) as a
// fresh process has them: `limits` as the time limits, an empty table, the
// wake event signalled once, no discovery adapter, no injected failure or
// receive-buffer limit, the protocol socket closed and protocolDatagrams() on
// it. Every engine test's fixture calls it before and after each test.
//
// The time limits are written only when they differ from those in force: a
// worker that a previous test left running (the program's own worker is
// detached and is never waited for) may still be reading them.
void resetEngineState(const Timing& limits = Timing{});

// Time limits short enough for tests against the simulator on a private
// link, long enough for a loaded machine: searches, replies, the probe and
// the settle pause, the check for a host at an address.
Timing quickTiming();

// The names of the device table's records, first stored first.
std::vector<std::string> tableNames();

} // namespace quillmere::test
