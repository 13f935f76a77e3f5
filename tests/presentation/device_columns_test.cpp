#include "presentation/device_columns.h"

#include <gtest/gtest.h>

#include "presentation/device_json.h"
#include "presentation/device_rows.h"
#include "tests/support/device_list_cases.h"
#include "tests/support/device_record_builder.h"

namespace quillmere {
namespace {

// Each column's cell is what JSON carries under its name, so the window,
// the command line's table, CSV and JSON show one device alike.
TEST(DeviceColumns, EachCellIsItsJsonValue)
{
    const DeviceRecord records[] = {
        test::deviceRecord(7).ip("10.1.2.3").name("Hall"),
        test::deviceRecord(8).ip("0.0.0.0").name("").productText("Own product"),
    };
    for (const DeviceRecord& record : records) {
        const DeviceListing listed = test::listingOf({record});
        const ListedDevice& device = listed[0];
        const auto json = deviceJson(record);
        for (const ColumnEntry& entry : columnEntries())
            EXPECT_EQ(entry.text(device), json.at(entry.jsonName).get<std::string>()) << entry.heading;
    }
}

TEST(DeviceColumns, LookupOnlyInsideTheEnumeration)
{
    EXPECT_EQ(columnEntry(-1), nullptr);
    EXPECT_EQ(columnEntry(ColumnCount), nullptr);
    for (int column = 0; column < ColumnCount; ++column) {
        EXPECT_EQ(columnEntry(column)->column, column);
        EXPECT_NE(columnEntry(column)->text, nullptr);
        EXPECT_NE(columnEntry(column)->compare, nullptr);
    }
}

} // namespace
} // namespace quillmere
