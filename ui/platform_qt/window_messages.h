#pragma once

#include <QEvent>

namespace quillmere {

// Event types registered by name, once per process; the same name always
// gives the same type.
QEvent::Type registeredMessage(const char* name);

// "UpdateDiscovery" and "FinishedDiscovery", registered during static
// initialisation in that order.
QEvent::Type updateDiscoveryMessage();
QEvent::Type finishedDiscoveryMessage();

} // namespace quillmere
