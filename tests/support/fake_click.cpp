/*
 * Sends a pointer move, a button press and a release to the X server over a connection of its own,
 * opened and closed within the call.
 */
#include "tests/support/fake_click.h"

#include <cstdint>
#include <cstdlib>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace quillmere::test {

bool fakeClick(int x, int y)
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    bool done = false;
    if (xcb_connection_has_error(connection) == 0) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        constexpr std::uint8_t LeftButton = 1;
        const auto motion = xcb_test_fake_input_checked(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root,
                                                        static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0);
        xcb_test_fake_input(connection, XCB_BUTTON_PRESS, LeftButton, XCB_CURRENT_TIME, root, 0, 0, 0);
        xcb_test_fake_input(connection, XCB_BUTTON_RELEASE, LeftButton, XCB_CURRENT_TIME, root, 0, 0, 0);
        // Waiting for the server's word on the motion also sends the press and release queued
        // behind it, before the connection closes.
        xcb_generic_error_t* error = xcb_request_check(connection, motion);
        done = error == nullptr;
        std::free(error);
    }
    // A connection that failed to open must be released too.
    xcb_disconnect(connection);
    return done;
}

} // namespace quillmere::test
