#pragma once

#include <string>
#include <vector>

#include "presentation/device_rows.h"

// What the main window's device list does, as cases any window can run:
// the toolkit-free list runs them in tests/presentation, and a window's
// test drives its own controls through the same steps.

namespace quillmere::test {

enum class ListAction {
    Update,   // "UpdateDiscovery" with the case's devices (MAC last bytes in `devices`)
    Finished, // "FinishedDiscovery"; `argument` is the table's count
    Refresh,  // the Refresh button's first step
    SortBy,   // a click on heading `argument`
    Select,   // a click on row `argument` (-1: empty space)
    EnsureSelected,
};

struct ListStep {
    ListAction action;
    int argument = 0;
};

// The state after the steps: the rows by the MAC's last byte (or the
// status row), the selected row, the device buttons, whether a hint shows.
struct ListState {
    std::vector<int> rows; // -1: "Searching...", -2: "No devices found."
    int selected;
    bool buttonsEnabled;
    bool hint;
};

struct ListCase {
    const char* name;
    std::vector<ListStep> steps;
    ListState expected;
};

inline constexpr int SearchingRow = -1;
inline constexpr int NothingFoundRow = -2;

// The devices every Update lists: orders differ in every column.
//   MAC 1: 10.0.0.10 "Alpha"   MAC 2: 10.0.0.2 "gamma"   MAC 3: 192.168.0.1 "beta"
// As the table holds them (for a window fed through the table), and as the list copies them.
std::vector<DeviceRecord> listCaseRecords();
DeviceListing listCaseDevices();
const std::vector<ListCase>& listCases();

// The records as the list copies them; they may go away after the call.
DeviceListing listingOf(const std::vector<DeviceRecord>& records);

} // namespace quillmere::test
