#include "presentation/quiet_wait_field.h"

#include <gtest/gtest.h>

namespace quillmere {
namespace {

TEST(QuietWaitField, TakesAWholeNumberWithinTheBoundsAndRefusesAnythingElse)
{
    struct Case {
        const char* typed;
        long long wait; // Refused: none
    };
    constexpr long long Refused = -1;
    const Case cases[] = {
        {"3000", 3000},
        {" 1500\r\n", 1500}, // as pasted from a page
        {"050", 50},
        // Out of the bounds: brought within them, as the setting is read.
        {"0", 50},
        {"49", 50},
        {"60001", 60000},
        {"99999999999999999999999", 60000}, // no overflow on the way
        // No number of milliseconds: the window asks again.
        {"", Refused},
        {"   ", Refused},
        {"-100", Refused},
        {"+100", Refused},
        {"3,000", Refused},
        {"3000 ms", Refused},
        {"1.5", Refused},
        {"3 000", Refused},
        {"\xd9\xa3", Refused}, // a digit of another script
    };
    for (const Case& c : cases) {
        const auto wait = quietWaitFromText(c.typed);
        EXPECT_EQ(wait ? wait->count() : Refused, c.wait) << '"' << c.typed << '"';
    }
}

} // namespace
} // namespace quillmere
