#pragma once

#include <optional>

#include "settings/profile.h"

namespace quillmere {

// Where the user left the main window, kept by every window alike under one
// entry of the shared settings: "left,top,width,height" of its normal
// (neither maximised nor minimised) frame, in pixels. The engine never reads it.
inline constexpr char WindowPlacementEntry[] = "WindowPlacement";

struct WindowFrame {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    bool operator==(const WindowFrame&) const = default;
};

// The stored frame when the entry reads as four whole numbers (blanks around
// each allowed, as a hand edit leaves them) with a width and height above 0.
// Whether it is still on a screen is the window's to judge.
std::optional<WindowFrame> readWindowFrame(Profile& profile);
void writeWindowFrame(Profile& profile, const WindowFrame& frame);

} // namespace quillmere
