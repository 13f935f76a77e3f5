#pragma once

#include <optional>

#include <QRect>

namespace quillmere {

class Profile;

// The main window's place (its frame's top left) and size as last closed,
// when one is stored, reads as four numbers and still shows the window's top
// on one of the screens there are now.
std::optional<QRect> storedWindowPlacement(Profile& profile);

void storeWindowPlacement(Profile& profile, const QRect& placement);

} // namespace quillmere
