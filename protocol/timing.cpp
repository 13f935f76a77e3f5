/*
 * Hands out one shared Timing, created on first use and never destroyed.
 */
#include "protocol/timing.h"

namespace quillmere {

Timing& timing()
{
    static auto* values = new Timing;
    return *values;
}

} // namespace quillmere
