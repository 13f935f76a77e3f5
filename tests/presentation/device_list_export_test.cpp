/*
 * Checks that device rows become CSV a spreadsheet reads as plain text, with status rows left out,
 * and that a single row as tab-separated text has the same four columns but no header line.
 */
#include "presentation/device_list_export.h"

#include <gtest/gtest.h>

#include "tests/support/device_list_cases.h"
#include "tests/support/device_record_builder.h"

namespace quillmere {
namespace {

using test::deviceRecord;

TEST(DeviceListExport, CsvKeepsTextsAsTextAndLeavesStatusRowsOut)
{
    const DeviceListing devices = test::listingOf({
        deviceRecord(3).ip("0.0.0.0").name("Line\nbreak").productText("+Own"),
        deviceRecord(1).ip("10.0.0.9").name("=HYPERLINK(\"x\")"),
        deviceRecord(2).ip("10.0.0.10").name("Hall \"East\", door 2"),
        deviceRecord(4).ip("10.0.0.11").name("B\xFCro"),
    });
    std::vector<DeviceRow> rows = rowsFor(devices);
    rows.push_back(statusRow(StatusRow::Searching));
    // The export keeps the order of the listing, MACs ending in 3, 1, 2, 4, and does not sort. The
    // apostrophe goes in before the quoting, so it stands inside the quotes of the =HYPERLINK
    // name.
    EXPECT_EQ(deviceListCsv(rows),
              "IP Address,MAC Address,Name,Product\r\n"
              "0.0.0.0,00:0A:1B:00:00:03,Line\\x0Abreak,'+Own\r\n"
              "10.0.0.9,00:0A:1B:00:00:01,\"'=HYPERLINK(\"\"x\"\")\",Tarq NB-100 Network Bridge\r\n"
              "10.0.0.10,00:0A:1B:00:00:02,\"Hall \"\"East\"\", door 2\",Tarq NB-100 Network "
              "Bridge\r\n"
              "10.0.0.11,00:0A:1B:00:00:04,B\xC3\xBCro,Tarq NB-100 Network Bridge\r\n");
    EXPECT_EQ(tabSeparatedRow(rows[3]), "10.0.0.11\t00:0A:1B:00:00:04\tB\xC3\xBCro\tTarq NB-100 Network Bridge");
    EXPECT_EQ(tabSeparatedRow(rows[4]), "");
}

} // namespace
} // namespace quillmere
