/*
 * Checks that SpanReader hands out values in order, with read returning a view into the original
 * bytes, and that asking for more than remains fails without using anything up.
 */
#include "protocol/span_reader.h"

#include <array>

#include <gtest/gtest.h>

namespace quillmere {
namespace {

constexpr std::array<std::uint8_t, 5> Bytes = {0x12, 0x34, 0x56, 0x78, 0x9A};

TEST(SpanReaderTest, ReadsInOrder)
{
    SpanReader reader(Bytes);
    EXPECT_EQ(reader.readU16BigEndian(), 0x1234);
    EXPECT_EQ(reader.readU8(), 0x56);
    auto rest = reader.read(2);
    ASSERT_TRUE(rest);
    EXPECT_EQ(rest->data(), Bytes.data() + 3);
    EXPECT_EQ(rest->size(), 2u);
    EXPECT_TRUE(reader.empty());
    EXPECT_EQ(reader.read(0)->size(), 0u) << "nothing can always be read";
}

TEST(SpanReaderTest, AFailedReadDoesNothing)
{
    SpanReader reader{std::span(Bytes).first(3)};
    ASSERT_TRUE(reader.skip(2));
    EXPECT_FALSE(reader.read(2));
    EXPECT_FALSE(reader.readU16BigEndian());
    EXPECT_FALSE(reader.skip(2));
    EXPECT_EQ(reader.remaining(), 1u);
    EXPECT_EQ(reader.readU8(), 0x56);
    EXPECT_FALSE(reader.readU8());
    // All 3 bytes are taken by now; a check that added SIZE_MAX to 3 would wrap to 2 and let this
    // through.
    EXPECT_FALSE(reader.read(SIZE_MAX));
}

} // namespace
} // namespace quillmere
