#include "tools/cli/text_decoding.h"

#include <string>

#include <gtest/gtest.h>

namespace quillmere::cli {
namespace {

TEST(EscapeControls, ShowsC0AndC1ControlsAsHexAndLeavesTheRest)
{
    EXPECT_EQ(escapeControls("a\nb\tc"), "a\\x0Ab\\x09c");
    EXPECT_EQ(escapeControls("\x1B[31mred"), "\\x1B[31mred");
    EXPECT_EQ(escapeControls("\xC2\x9B" "2J"), "\\x9B2J");
    EXPECT_EQ(escapeControls("Caf\xC3\xA9 \xC2\xA0!"), "Caf\xC3\xA9 \xC2\xA0!");
    EXPECT_EQ(escapeControls("\x7F"), "\\x7F");
}

TEST(DisplayLength, CountsCharactersNotBytes)
{
    EXPECT_EQ(displayLength("Caf\xC3\xA9"), 4u);
    EXPECT_EQ(displayLength("\xF0\x9F\x93\xB7"), 1u);
    EXPECT_EQ(displayLength(""), 0u);
}

} // namespace
} // namespace quillmere::cli
