/*
 * Checks that length is counted in decoded characters: a two-byte or a four-byte UTF-8 sequence
 * adds one.
 */
#include "tools/cli/text_decoding.h"

#include <string>

#include <gtest/gtest.h>

namespace quillmere::cli {
namespace {

TEST(DisplayLength, CountsCharactersNotBytes)
{
    EXPECT_EQ(displayLength("Caf\xC3\xA9"), 4u);
    EXPECT_EQ(displayLength("\xF0\x9F\x93\xB7"), 1u);
    EXPECT_EQ(displayLength(""), 0u);
}

} // namespace
} // namespace quillmere::cli
