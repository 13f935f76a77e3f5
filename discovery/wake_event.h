#pragma once

#include "platform/sync.h"

namespace quillmere {

// Auto-reset, initially signalled; each signal starts one discovery cycle.
// Its own file, so that what signals it (the table's rediscovery) need not
// know the worker that waits for it.
platform::Event& wakeEvent();

} // namespace quillmere
