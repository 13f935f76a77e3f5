// What one rebuild of the device list costs: copying the table into rows and
// sorting them by each column, with thousands of devices.
#include <string>

#include <arpa/inet.h>

#include <benchmark/benchmark.h>

#include <QApplication>

#include "discovery/device_table.h"
#include "tests/support/device_record_builder.h"
#include "ui/device_list_model.h"

namespace quillmere {
namespace {

// Devices as a big site has them: addresses and MACs in no particular order,
// names of ordinary length, a few without address and many with equal names.
void fillTable(int count)
{
    deviceTable().clearAndRediscover();
    for (int i = 0; i < count; ++i) {
        const std::uint32_t mixed = static_cast<std::uint32_t>(i) * 2654435761u;
        const MacAddress mac = {0x00,
                                0x0A,
                                static_cast<std::uint8_t>(mixed >> 24),
                                static_cast<std::uint8_t>(mixed >> 16),
                                static_cast<std::uint8_t>(mixed >> 8),
                                static_cast<std::uint8_t>(i)};
        DeviceRecord record = test::deviceRecord(mac)
                                  .name("Floor " + std::to_string(mixed % 40) + " door controller")
                                  .productCode(i % 17);
        record.ipAddress = i % 50 == 0 ? 0 : htonl(0x0A000000u | (mixed & 0xFFFFFFu));
        deviceTable().addOrReplace(record);
    }
}

void rebuild(benchmark::State& state)
{
    fillTable(static_cast<int>(state.range(0)));
    DeviceListModel model;
    for (auto _ : state)
        model.rebuild(static_cast<int>(state.range(1)));
    benchmark::DoNotOptimize(model.rowCount());
}
BENCHMARK(rebuild)
    ->ArgsProduct({{1000, 5000, 20000}, {0, 1, 2, 3}})
    ->ArgNames({"devices", "column"})
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quillmere

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
