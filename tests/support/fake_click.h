#pragma once

namespace quillmere::test {

// Clicks the left mouse button at (x, y) of the screen through the X server
// (XTest), as the user's mouse would: the event reaches the program the way
// real input does, queued behind whatever it is busy with. False when there
// is no display or no XTest.
bool fakeClick(int x, int y);

} // namespace quillmere::test
