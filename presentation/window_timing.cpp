/*
 * Keeps one changeable set of pauses, made on first call.
 */
#include "presentation/window_timing.h"

namespace quillmere {

WindowTiming& windowTiming()
{
    static auto* values = new WindowTiming;
    return *values;
}

} // namespace quillmere
