/*
 * Supplies three fixed devices and the table of steps and expected states for the device list. The
 * records become views and then a listing, the form in which the list takes them. Expected rows
 * are given as the last byte of each MAC, so a case reads the same whichever column is sorted.
 */
#include "tests/support/device_list_cases.h"

#include "tests/support/device_record_builder.h"

namespace quillmere::test {

std::vector<DeviceRecord> listCaseRecords()
{
    return {
        deviceRecord(1).ip("10.0.0.10").name("Alpha"),
        deviceRecord(2).ip("10.0.0.2").name("gamma"),
        deviceRecord(3).ip("192.168.0.1").name("beta"),
    };
}

DeviceListing listingOf(const std::vector<DeviceRecord>& records)
{
    std::vector<DeviceView> views;
    for (const DeviceRecord& record : records)
        views.push_back(viewOf(record));
    return DeviceListing(views);
}

DeviceListing listCaseDevices()
{
    // The temporary records live until listingOf returns, which is as long as they are needed.
    return listingOf(listCaseRecords());
}

const std::vector<ListCase>& listCases()
{
    using enum ListAction;
    const std::vector<int> byAddress{2, 1, 3};
    // The selection follows the device in a sort: row 1 of 2, 1, 3 is device 1, which is row 0
    // once names give 1, 3, 2. An update keeps the row number instead, so row 2 stays row 2.
    static const std::vector<ListCase> cases = {
        {"opens on Searching with the buttons still enabled", {}, {{SearchingRow}, -1, true, false}},
        {"the first update selects row 0", {{Update}}, {byAddress, 0, true, false}},
        {"nothing found: its row, the hint, the buttons off", {{Finished, 0}}, {{NothingFoundRow}, -1, false, true}},
        {"a finished discovery with devices changes nothing", {{Update}, {Finished, 3}}, {byAddress, 0, true, false}},
        {"a sort keeps the selection on its device",
         {{Update}, {Select, 1}, {SortBy, ColumnName}},
         {{1, 3, 2}, 0, true, false}},
        {"an update keeps the selected place and the last clicked column",
         {{SortBy, ColumnMac}, {Update}, {Select, 2}, {Update}},
         {{1, 2, 3}, 2, true, false}},
        {"Refresh: Searching, nothing selected, the buttons off",
         {{Update}, {Refresh}},
         {{SearchingRow}, -1, false, false}},
        {"a click on empty space selects nothing", {{Update}, {Select, -1}}, {byAddress, -1, false, false}},
        {"focus on the list selects row 0 again",
         {{Update}, {Select, -1}, {EnsureSelected}},
         {byAddress, 0, true, false}},
        {"the status row selected leaves the buttons off",
         {{Finished, 0}, {EnsureSelected}},
         {{NothingFoundRow}, 0, false, true}},
        {"a heading outside the columns is ignored",
         {{SortBy, ColumnName}, {Update}, {SortBy, ColumnCount}},
         {{1, 3, 2}, 0, true, false}},
        {"devices after nothing found take the hint away", {{Finished, 0}, {Update}}, {byAddress, 0, true, false}},
    };
    return cases;
}

} // namespace quillmere::test
