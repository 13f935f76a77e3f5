#pragma once

#include <atomic>

#include <QEvent>

namespace quillmere {

// Event types registered by name, once per process; the same name always
// gives the same type.
QEvent::Type registeredMessage(const char* name);

// "UpdateDiscovery" and "FinishedDiscovery", registered during static
// initialisation in that order.
QEvent::Type updateDiscoveryMessage();
QEvent::Type finishedDiscoveryMessage();

// Set while an "UpdateDiscovery" is posted and its rebuild has not yet read
// the table. The host posts only when it was clear, so a burst of replies
// queues one message, not one per reply; the rebuild clears it under the
// table lock, before it reads the table.
std::atomic<bool>& updateDiscoveryPending();

} // namespace quillmere
