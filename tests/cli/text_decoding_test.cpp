#include "tools/cli/text_decoding.h"

#include <string>

#include <gtest/gtest.h>

namespace quillmere::cli {
namespace {

TEST(DecodeDeviceText, KeepsValidUtf8AndReadsAnythingElseAsLatin1)
{
    const std::pair<std::string, std::string> cases[] = {
        {"Lobby camera", "Lobby camera"},
        {"Caf\xC3\xA9", "Caf\xC3\xA9"},                  // valid UTF-8 stays
        {"Caf\xE9", "Caf\xC3\xA9"},                      // Latin-1 e-acute
        {"\x80", "\xC2\x80"},                            // a lone continuation byte
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                // overlong form
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},    // a surrogate
        {"\xE2\x82", "\xC3\xA2\xC2\x82"},                // cut short
        {"\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80"},  // above U+10FFFF
        {"\xF0\x9F\x93\xB7", "\xF0\x9F\x93\xB7"},        // four bytes, valid
        {"", ""},
    };
    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ(decodeDeviceText(bytes), expected) << bytes;
}

TEST(DecodeDeviceField, StopsAtTheTerminatorOrTheFieldEnd)
{
    const char withNul[8] = {'a', 'b', '\0', 'c', 'd', 'e', 'f', 'g'};
    EXPECT_EQ(decodeDeviceField(withNul, sizeof withNul), "ab");
    const char full[3] = {'x', 'y', 'z'};
    EXPECT_EQ(decodeDeviceField(full, sizeof full), "xyz");
}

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
