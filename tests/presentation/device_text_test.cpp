/*
 * Checks how the bytes of a device's text fields become text to show: where a field ends, how
 * control characters are made visible, and which product name a record gets.
 */
#include "presentation/device_text.h"

#include <cstring>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "protocol/message.h"
#include "tests/support/device_record_builder.h"

namespace quillmere {
namespace {

// The product name of a device of `code` that sent `text`.
std::string nameOf(int code, const char* text = "")
{
    const DeviceRecord record = test::deviceRecord(1).productCode(code).productText(text);
    const char* name = productName(record);
    // The returned string is a copy, made while the local record that the name may point into
    // still exists.
    return name ? name : "<none>";
}

TEST(DecodeDeviceField, StopsAtTheTerminatorOrTheFieldEnd)
{
    const char withNul[8] = {'a', 'b', '\0', 'c', 'd', 'e', 'f', 'g'};
    EXPECT_EQ(decodeDeviceField(withNul, sizeof withNul), "ab");
    const char full[3] = {'x', 'y', 'z'};
    EXPECT_EQ(decodeDeviceField(full, sizeof full), "xyz");
    const char latin1[4] = {'C', 'a', '\xE9', '\0'};
    EXPECT_EQ(decodeDeviceField(latin1, sizeof latin1), "Ca\xC3\xA9");
}

TEST(EscapeControls, ShowsControlsBidiControlsAndStrayBytesAndLeavesTheRest)
{
    // U+009B is shown as \x9B both as the UTF-8 pair C2 9B and as a lone byte. Some literals are
    // split because a hex escape takes in all hex digits after it: unsplit, the 2 of "2J" would
    // join \x9B.
    const std::pair<std::string, std::string> cases[] = {
        {"a\nb\tc", "a\\x0Ab\\x09c"},
        {"\x1B[31mred", "\\x1B[31mred"},
        {"\x7F", "\\x7F"},
        {"\xC2\x80\xC2\x9B"
         "2J\xC2\x9F",
         "\\x80\\x9B2J\\x9F"}, // C1, first to last
        {"\xE2\x80\xAA\xE2\x80\xAE\xE2\x81\xA6\xE2\x81\xA9", "\\u202A\\u202E\\u2066\\u2069"},
        {"\xE2\x80\x8E\xE2\x80\x8F\xD8\x9C", "\\u200E\\u200F\\u061C"},
        {"\x9B"
         "2J \xFF",
         "\\x9B2J \\xFF"}, // not UTF-8: raw bytes never pass
        {"Caf\xC3\xA9 \xC2\xA0! \xE2\x80\x8D \xE2\x80\xAF \xF0\x9F\x93\xB7",
         "Caf\xC3\xA9 \xC2\xA0! \xE2\x80\x8D \xE2\x80\xAF \xF0\x9F\x93\xB7"},
        {"", ""},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(escapeControls(text), shown) << text;
}

TEST(ProductName, DeviceTextWinsThenTheRowOfTheCode)
{
    EXPECT_EQ(nameOf(5, "Custom box"), "Custom box");
    EXPECT_EQ(nameOf(0), "Unknown");
    EXPECT_EQ(nameOf(-56), "Unknown");
    // Codes 8 and 12 share one name, 9 and 13 another; the last check of this test keeps the two
    // pairs apart.
    EXPECT_EQ(nameOf(8), nameOf(12));
    EXPECT_EQ(nameOf(9), nameOf(13));
    for (int code = 1; code <= 16; ++code) {
        const auto name = nameOf(code);
        EXPECT_NE(name, "Unknown") << code;
        EXPECT_EQ(name.find('\n'), std::string::npos) << code;
    }
    EXPECT_NE(nameOf(8), nameOf(9));
}

TEST(ProductName, NoneForARecordWithoutTheMarker)
{
    // The record has a text of its own, so a null result shows that the marker is checked before
    // that text is used.
    DeviceRecord record = test::deviceRecord(1).productCode(3).productText("text");
    record.marker[3] = 'X';
    EXPECT_EQ(productName(record), nullptr);
    EXPECT_EQ(productName(DeviceRecord{}), nullptr);
}

} // namespace
} // namespace quillmere
