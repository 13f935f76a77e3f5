#pragma once

namespace quillmere::test {

// Ends the process with a clear message unless it runs inside the private
// network namespace that tests/netns/run-isolated made for it. Every test
// binary that sends anything calls this first, so that running it by hand on
// the host's network fails instead of sending.
void requireIsolatedNetwork();

} // namespace quillmere::test
