/*
 * Checks device rows without opening a window: how they sort, how two of them compare, and which
 * text and image each one gives. The sorting test takes fresh rows from sortFixture, reorders them
 * in place with sortRows and lets macOrder reduce the result to one number per row. The comparison
 * test calls compareRows directly for cases the sort does not reach. A last table covers
 * deviceText, which turns raw device bytes into a QString.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ui/ui_test_support.h"
#include "ui/device_qstring.h"
#include "ui/device_rows.h"

namespace quillmere {
namespace {

using test::makeRecord;

// Six devices whose orders differ in every column; the expected orders are
// given by the last MAC byte.
std::vector<DeviceRow> sortFixture()
{
    return {
        {makeRecord(0x01, "10.0.0.10", "beta", 1, "Zeta")},
        {makeRecord(0x02, "10.0.0.2", "Alpha", 1, "zeta")},
        {makeRecord(0x03, "192.168.0.1", "(none)", 3)},
        {makeRecord(0x04, "0.0.0.0", "(none)", 3)},
        {makeRecord(0x00, "10.0.0.2", "alpha", 1, "Tarq")},
        {makeRecord(0x05, "10.0.0.3", "\xC3\xA9t\xC3\xA9", 1)},
    };
}

std::vector<int> macOrder(const std::vector<DeviceRow>& rows)
{
    // The last MAC byte differs in each fixture row, so it identifies the row wherever the sort
    // puts it.
    std::vector<int> order;
    for (const DeviceRow& row : rows)
        order.push_back(row.record->mac[5]);
    return order;
}

TEST(DeviceRows, SortOrdersWithTheirTieBreaks)
{
    struct Case {
        int column;
        std::vector<int> expected;
        const char* why;
    };
    const Case cases[] = {
        {ColumnAddress, {4, 0, 2, 5, 1, 3}, "numeric, 0.0.0.0 first, equal addresses by MAC"},
        {ColumnMac, {0, 1, 2, 3, 4, 5}, "the MAC bytes"},
        {ColumnName, {4, 3, 2, 0, 1, 5}, "bytes: '(' < 'A' < 'a' < 0xC3; equal names by address"},
        {ColumnProduct, {0, 5, 4, 3, 1, 2}, "a prefix first, the product table's names, equal ones by address"},
    };
    for (const Case& c : cases) {
        // Built anew for each column, so that no result depends on the order left by the column
        // before.
        auto rows = sortFixture();
        sortRows(rows, c.column);
        EXPECT_EQ(macOrder(rows), c.expected) << "column " << c.column << ": " << c.why;
        // A second sort by the same column keeps the ascending order.
        sortRows(rows, c.column);
        EXPECT_EQ(macOrder(rows), c.expected) << "column " << c.column << " sorted again";
    }
}

TEST(DeviceRows, StatusRowsAndUnknownColumnsCompareEqual)
{
    // The two devices have different addresses, so the zeros for columns 4 and -1, just outside 0
    // to 3, come from the column and not from equal data. The last two checks pin the exact values
    // -1 and 1, not merely the sign.
    const DeviceRow device{makeRecord(1, "10.0.0.1")};
    const DeviceRow other{makeRecord(2, "10.0.0.2")};
    const DeviceRow searching = statusRow(StatusRow::Searching);
    EXPECT_EQ(compareRows(device, searching, ColumnAddress), 0);
    EXPECT_EQ(compareRows(searching, device, ColumnName), 0);
    EXPECT_EQ(compareRows(device, other, 4), 0);
    EXPECT_EQ(compareRows(device, other, -1), 0);
    EXPECT_EQ(compareRows(device, other, ColumnAddress), -1);
    EXPECT_EQ(compareRows(other, device, ColumnAddress), 1);
}

TEST(DeviceRows, TextsAndImages)
{
    const DeviceRow withAddress{makeRecord(0x7F, "192.168.0.1", "Lab", 4)};
    EXPECT_EQ(withAddress.text(ColumnAddress), "192.168.0.1");
    EXPECT_EQ(withAddress.text(ColumnMac), "00:0A:1B:00:00:7F");
    EXPECT_EQ(withAddress.text(ColumnName), "Lab");
    EXPECT_EQ(withAddress.text(ColumnProduct), "Tarq PS-4 Print Server");
    EXPECT_EQ(withAddress.image(), 0);

    const DeviceRow withoutAddress{makeRecord(1, "0.0.0.0")};
    EXPECT_EQ(withoutAddress.text(ColumnAddress), "0.0.0.0");
    EXPECT_EQ(withoutAddress.image(), 1);

    const DeviceRow searching = statusRow(StatusRow::Searching);
    const DeviceRow nothing = statusRow(StatusRow::NothingFound);
    EXPECT_EQ(searching.text(0), "Searching...");
    EXPECT_EQ(nothing.text(0), "No devices found.");
    // A status message stands in column 0 alone, and the other columns must give an empty text.
    for (int column = 1; column < 4; ++column) {
        EXPECT_EQ(searching.text(column), "");
        EXPECT_EQ(nothing.text(column), "");
    }
    EXPECT_EQ(searching.image(), 2);
    EXPECT_EQ(nothing.image(), 3);
}

TEST(DeviceRows, NameWithoutTerminatorIsCutAtTheField)
{
    DeviceRecord record = makeRecord(1, "10.0.0.1");
    // Fills the whole array and leaves no zero byte, so the text has to stop at TextFieldSize
    // instead of reading on into the next field.
    std::fill(std::begin(record.name), std::end(record.name), 'n');
    EXPECT_EQ(DeviceRow{record}.text(ColumnName), std::string(TextFieldSize, 'n'));
}

TEST(DeviceText, Utf8WhenValidElseLatin1)
{
    // Both spellings of the u-umlaut must meet at U+00FC: the pair C3 BC decodes to 3 * 64 + 60 =
    // 252, while a lone FC is no valid UTF-8 and is taken as Latin-1 code 252.
    const struct {
        const char* bytes;
        QString shown;
    } cases[] = {
        {"plain", QStringLiteral("plain")},
        {"B\xC3\xBCro", QStringLiteral("B\u00FCro")},       // valid UTF-8
        {"B\xFCro", QStringLiteral("B\u00FCro")},           // Latin-1 byte
        {"\xC3(", QStringLiteral("\u00C3(")},               // broken UTF-8: every byte Latin-1
        {"<b>x</b>", QStringLiteral("<b>x</b>")},
        {"\xEF\xBB\xBFx", QStringLiteral("\uFEFFx")},  // a leading BOM is a character like any other
        {"\xC0\xAF", QStringLiteral("\u00C0\u00AF")},   // overlong UTF-8 is not valid
        {"", QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(deviceText(c.bytes), c.shown) << c.bytes;
    EXPECT_TRUE(deviceText(nullptr).isEmpty());
}

} // namespace
} // namespace quillmere
