/*
 * Checks the window frame kept in the settings as one string of four numbers, the position and
 * then the size: what is accepted, what is refused, and that a written frame reads back the same.
 */
#include "presentation/stored_window_frame.h"

#include <gtest/gtest.h>

#include "tests/support/memory_profile.h"

namespace quillmere {
namespace {

TEST(StoredWindowFrame, ReadsFourWholeNumbersWithASizeAndRefusesAnythingElse)
{
    struct Case {
        const char* stored;
        std::optional<WindowFrame> frame;
    };
    // A position may be negative, but a width or height must be above 0. Spaces around a number
    // are accepted; a missing, extra or unfinished number refuses the whole string.
    const Case cases[] = {
        {"25,35,640,480", WindowFrame{25, 35, 640, 480}},
        {"-1920,-8,800,600", WindowFrame{-1920, -8, 800, 600}}, // a screen left of the primary one
        {" 25, 35 ,640 , 480 ", WindowFrame{25, 35, 640, 480}}, // as a hand edit leaves it
        {"", std::nullopt},
        {"garbage", std::nullopt},
        {"1,2,3", std::nullopt},
        {"1,2,3,4,5", std::nullopt},
        {"1,2,3,4,", std::nullopt},
        {"1,,3,4", std::nullopt},
        {"1,2,3,4x", std::nullopt},
        {"1.5,2,3,4", std::nullopt},
        {"10,10,0,400", std::nullopt},
        {"10,10,400,-1", std::nullopt},
        {"99999999999,10,400,300", std::nullopt}, // no wrap to some other place
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        test::MemoryProfile profile;
        profile.writeString(SettingsSection, WindowPlacementEntry, c.stored);
        EXPECT_EQ(readWindowFrame(profile), c.frame);
    }
}

// The stored string is checked too. A change made to both writer and reader would survive the
// round trip alone, yet leave existing settings unreadable.
TEST(StoredWindowFrame, WritesWhatItReadsBack)
{
    test::MemoryProfile profile;
    EXPECT_EQ(readWindowFrame(profile), std::nullopt) << "nothing stored";
    writeWindowFrame(profile, {-1920, 35, 640, 480});
    EXPECT_EQ(profile.readString(SettingsSection, WindowPlacementEntry, {}), "-1920,35,640,480");
    EXPECT_EQ(readWindowFrame(profile), (WindowFrame{-1920, 35, 640, 480}));
}

} // namespace
} // namespace quillmere
