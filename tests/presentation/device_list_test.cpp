#include "presentation/device_list.h"

#include <gtest/gtest.h>

#include "tests/support/device_list_cases.h"

namespace quillmere {
namespace {

test::ListState stateOf(const DeviceList& list)
{
    test::ListState state{{}, list.selectedRow(), list.deviceButtonsEnabled(), !list.hint().empty()};
    for (const DeviceRow& row : list.rows()) {
        if (row.device != nullptr)
            state.rows.push_back(row.device->mac[5]);
        else
            state.rows.push_back(row.status == StatusRow::Searching ? test::SearchingRow : test::NothingFoundRow);
    }
    return state;
}

void run(DeviceList& list, const test::ListStep& step)
{
    using enum test::ListAction;
    switch (step.action) {
    case Update: list.update(test::listCaseDevices()); break;
    case Finished: list.finished(static_cast<std::size_t>(step.argument), "Why nothing answered."); break;
    case Refresh: list.refreshing(); break;
    case SortBy: list.sortBy(step.argument); break;
    case Select: list.select(step.argument); break;
    case EnsureSelected: list.ensureSelected(); break;
    }
}

TEST(DeviceList, EveryListCase)
{
    for (const test::ListCase& c : test::listCases()) {
        DeviceList list;
        for (const test::ListStep& step : c.steps)
            run(list, step);
        const test::ListState state = stateOf(list);
        EXPECT_EQ(state.rows, c.expected.rows) << c.name;
        EXPECT_EQ(state.selected, c.expected.selected) << c.name;
        EXPECT_EQ(state.buttonsEnabled, c.expected.buttonsEnabled) << c.name;
        EXPECT_EQ(state.hint, c.expected.hint) << c.name;
    }
}

TEST(DeviceList, RowsStayValidWhenTheListMoves)
{
    DeviceList list;
    list.update(test::listCaseDevices());
    DeviceList moved = std::move(list);
    ASSERT_NE(moved.selectedDevice(), nullptr);
    EXPECT_EQ(moved.selectedDevice()->mac[5], 2);
    EXPECT_EQ(moved.row(2).text(ColumnName), "beta");
}

} // namespace
} // namespace quillmere
