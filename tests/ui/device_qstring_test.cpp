#include <gtest/gtest.h>

#include "ui/device_qstring.h"

namespace quillmere {
namespace {

TEST(DeviceText, Utf8WhenValidElseLatin1)
{
    const struct {
        const char* bytes;
        QString shown;
    } cases[] = {
        {"plain", QStringLiteral("plain")},
        {"B\xC3\xBCro", QStringLiteral("B\u00FCro")}, // valid UTF-8
        {"B\xFCro", QStringLiteral("B\u00FCro")},     // Latin-1 byte
        {"\xC3(", QStringLiteral("\u00C3(")},         // broken UTF-8: every byte Latin-1
        {"<b>x</b>", QStringLiteral("<b>x</b>")},
        {"\xEF\xBB\xBFx", QStringLiteral("\uFEFFx")}, // a leading BOM is a character like any other
        {"\xC0\xAF", QStringLiteral("\u00C0\u00AF")}, // overlong UTF-8 is not valid
        {"", QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(deviceText(c.bytes), c.shown) << c.bytes;
    EXPECT_TRUE(deviceText(nullptr).isEmpty());
}

} // namespace
} // namespace quillmere
