#pragma once

#include <chrono>

namespace quillmere {

// The window's own pauses. Tests shorten them; the program keeps these values.
struct WindowTiming {
    // Refresh: the pause between showing "Searching..." and emptying the table.
    std::chrono::milliseconds refreshPause{200};
};

// Process-wide; set before the window opens.
WindowTiming& windowTiming();

} // namespace quillmere
