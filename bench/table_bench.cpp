// What storing one reply in the device table costs at the sizes of small,
// large and very large networks.

#include <cstdint>

#include <benchmark/benchmark.h>

#include "discovery/device_table.h"
#include "tests/support/device_record_builder.h"

namespace quillmere {
namespace {

DeviceRecord deviceNumber(std::uint32_t number)
{
    const MacAddress mac = {0x00,
                            0x0A,
                            static_cast<std::uint8_t>(number >> 24),
                            static_cast<std::uint8_t>(number >> 16),
                            static_cast<std::uint8_t>(number >> 8),
                            static_cast<std::uint8_t>(number)};
    return test::deviceRecord(mac).name("device");
}

void fill(DeviceTable& table, std::uint32_t size)
{
    for (std::uint32_t number = 0; number < size; ++number)
        table.addOrReplace(deviceNumber(number));
}

// A device that answers again: the record it replaces is the last one stored,
// the worst case of a table that is searched from the front.
void BM_AddOrReplaceLastOf(benchmark::State& state)
{
    const auto size = static_cast<std::uint32_t>(state.range(0));
    DeviceTable table;
    fill(table, size);
    const auto last = deviceNumber(size - 1);
    for (auto _ : state)
        table.addOrReplace(last);
    if (table.count() != size)
        state.SkipWithError("the table grew on a replacement");
}
BENCHMARK(BM_AddOrReplaceLastOf)->Arg(100)->Arg(10000)->Arg(100000);

// A burst of new devices into an empty table, as one cycle on a big network
// stores them; the time is per record.
void BM_AddOrReplaceNewInto(benchmark::State& state)
{
    const auto size = static_cast<std::uint32_t>(state.range(0));
    DeviceTable table;
    for (auto _ : state) {
        fill(table, size);
        state.PauseTiming();
        table.clearAndRediscover();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * size);
}
BENCHMARK(BM_AddOrReplaceNewInto)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace quillmere
