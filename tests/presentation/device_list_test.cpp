#include "presentation/device_list.h"

#include <cstdio>
#include <future>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "discovery/device_table.h"
#include "protocol/channel.h"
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

// A window that shows the list and waits in place, noting both.
class RecordingListHost : public ListHost {
public:
    explicit RecordingListHost(const DeviceList* list = nullptr) : list_(list) {}
    void showList() override
    {
        calls.push_back(list_ && list_->status() == StatusRow::Searching ? "shown Searching" : "shown");
    }
    void wait(const std::function<void()>& work) override
    {
        calls.push_back("wait");
        work();
    }
    std::vector<std::string> calls;

private:
    const DeviceList* list_;
};

void run(DeviceList& list, const test::ListStep& step)
{
    RecordingListHost host;
    using enum test::ListAction;
    switch (step.action) {
    case Update: list.update(test::listCaseDevices()); break;
    case Finished: list.finished(static_cast<std::size_t>(step.argument), "Why nothing answered."); break;
    case Refresh: list.refresh(host, {}); break;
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

// A double-click configures the device of its row; on empty space or a
// status row nothing follows.
TEST(DeviceList, DoubleClickConfiguresOnlyADeviceRow)
{
    struct Case {
        const char* name;
        bool devices;
        int row;
        bool configures;
        int selected;
    };
    const Case cases[] = {
        {"a device row", true, 2, true, 2},
        {"empty space keeps the selection", true, -1, false, 0},
        {"the status row", false, 0, false, 0},
    };
    for (const Case& c : cases) {
        DeviceList list;
        if (c.devices)
            list.update(test::listCaseDevices());
        else
            list.finished(0, {});
        EXPECT_EQ(list.activate(c.row), c.configures) << c.name;
        EXPECT_EQ(list.selectedRow(), c.selected) << c.name;
    }
}

// Refresh during a cycle, which holds the table: "Searching..." is shown at
// once, the emptying waits for the cycle, and afterwards the table is empty
// and the worker woken.
TEST(DeviceList, RefreshShowsSearchingThenWaitsForARunningCycle)
{
    for (const DeviceRecord& record : test::listCaseRecords())
        deviceTable().addOrReplace(record);
    DeviceList list;
    list.update(test::listCaseDevices());
    RecordingListHost host(&list);
    // Not std::latch: MinGW's GCC 12 library can miss its wake-up, and the
    // test then hangs under Wine.
    std::promise<void> started;
    std::thread cycle([&] {
        std::lock_guard held(tableLock());
        started.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    });
    started.get_future().wait();
    const auto begin = std::chrono::steady_clock::now();
    list.refresh(host, std::chrono::milliseconds(10));
    const auto took = std::chrono::steady_clock::now() - begin;
    cycle.join();

    EXPECT_EQ(host.calls, (std::vector<std::string>{"shown Searching", "wait"}));
    EXPECT_GE(took, std::chrono::milliseconds(100)) << "the table is emptied after the cycle, not under it";
    EXPECT_EQ(deviceTable().count(), 0u);
    EXPECT_EQ(list.status(), StatusRow::Searching);
    EXPECT_FALSE(list.deviceButtonsEnabled());
}

// The record an action works on is the table's as it is now, not the row's
// copy: read at once when the table is free, in the host's wait when a cycle
// holds it, and none once the table has lost the device.
TEST(DeviceList, CurrentRecordIsTheTablesCopy)
{
    deviceTable().clearAndRediscover();
    for (const DeviceRecord& record : test::listCaseRecords())
        deviceTable().addOrReplace(record);
    DeviceList list;
    list.update(test::listCaseDevices());
    const MacAddress selected = list.selectedDevice()->mac;
    DeviceRecord renamed = *deviceTable().recordFor(selected);
    std::snprintf(renamed.name, sizeof renamed.name, "%s", "renamed");
    deviceTable().addOrReplace(renamed);

    RecordingListHost host;
    const auto free = list.currentRecord(host);
    ASSERT_TRUE(free);
    EXPECT_STREQ(free->name, "renamed");
    EXPECT_TRUE(host.calls.empty());

    std::optional<DeviceRecord> held;
    {
        std::unique_lock lock(tableLock());
        std::thread reader([&] { held = list.currentRecord(host); });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        lock.unlock();
        reader.join();
    }
    ASSERT_TRUE(held);
    EXPECT_EQ(host.calls, std::vector<std::string>{"wait"});

    deviceTable().clearAndRediscover();
    EXPECT_FALSE(list.currentRecord(host));
    list.refreshing();
    EXPECT_FALSE(list.currentRecord(host)) << "a status row carries no device";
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
