/*
 * Creates one shared event on first use and never destroys it, so it outlasts static destruction.
 */
#include "discovery/wake_event.h"

namespace quillmere {

platform::Event& wakeEvent()
{
    static auto* event = new platform::Event(true);
    return *event;
}

} // namespace quillmere
