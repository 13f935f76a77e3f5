#pragma once

namespace quillmere {

// The counted wait cursor: on for the life of the object (Qt's override
// cursor stack counts nested ones).
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Lifts every wait cursor for the life of the object and puts them back
// after, so a box or dialog that waits for the user shows the normal pointer.
class WaitCursorPause {
public:
    WaitCursorPause();
    ~WaitCursorPause();
    WaitCursorPause(const WaitCursorPause&) = delete;
    WaitCursorPause& operator=(const WaitCursorPause&) = delete;

private:
    int lifted_ = 0;
};

} // namespace quillmere
