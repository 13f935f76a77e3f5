#pragma once

#include <optional>

#include <QRect>

namespace quillmere {

class Profile;

// The main window's place (its frame's top left) and size as last closed,
// when one is stored, reads as four numbers and still shows the window's top
// on one of the screens there are now.
std::optional<QRect> storedWindowPlacement(Profile& profile);

// Whether the window system tells a window where it is and lets it choose:
// a Wayland session does neither, and Qt then reports the frame's offset
// (-3,-30, say) as the place.
bool windowPositionsKnown();

// Without known positions only the size is new: the place stays the one
// stored before, or, with none, the centre of the primary screen, where the
// window opened.
void storeWindowPlacement(Profile& profile, const QRect& placement, bool positionKnown = windowPositionsKnown());

} // namespace quillmere
