/*
 * Hands out event types by name and holds the flag that merges update posts. A mutex guards the
 * name table, so threads may ask at once.
 */
#include "ui/platform_qt/window_messages.h"

#include <map>
#include <mutex>
#include <string>

namespace quillmere {

QEvent::Type registeredMessage(const char* name)
{
    // Local statics are built on first use, which the constants below need: they call this during
    // static initialisation.
    static std::mutex mutex;
    static std::map<std::string, QEvent::Type> types;
    std::lock_guard lock(mutex);
    auto found = types.find(name);
    // registerEventType() gives a new number on each call, so it is asked only for unknown names.
    if (found == types.end())
        found = types.emplace(name, static_cast<QEvent::Type>(QEvent::registerEventType())).first;
    return found->second;
}

namespace {

const QEvent::Type UpdateDiscovery = registeredMessage("UpdateDiscovery");
const QEvent::Type FinishedDiscovery = registeredMessage("FinishedDiscovery");

} // namespace

QEvent::Type updateDiscoveryMessage()
{
    return UpdateDiscovery;
}

QEvent::Type finishedDiscoveryMessage()
{
    return FinishedDiscovery;
}

std::atomic<bool>& updateDiscoveryPending()
{
    static std::atomic<bool> pending{false};
    return pending;
}

} // namespace quillmere
