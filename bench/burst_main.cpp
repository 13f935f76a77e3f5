// How many of a burst of simulated devices' replies land in the table, and
// how long the cycle lasts. Sends, so it runs only in a private namespace:
//   tests/netns/run-isolated --loopback -- quillmere_bench_burst [--devices 1000 5000] [--runs 3] [--rmem-max 212992]
#include <cstdio>
#include <optional>
#include <vector>

#include <CLI/CLI.hpp>

#include "tests/support/burst.h"
#include "tests/support/isolation.h"
#include "tools/devsim/device_config.h"

// Measures each count `runs` times before the next, so `--devices 1000 5000 --runs 3` prints six
// lines. The first run without figures ends the program with status 1, and the lines already
// printed stand.
int main(int argc, char** argv)
{
    CLI::App app{"Measures one discovery cycle answered by many simulated devices at once"};
    std::vector<int> counts = {1000, 5000};
    int runs = 3;
    // Stays empty unless the option is given, which lets measureBurst tell "no cap asked for" from
    // a number of bytes.
    std::optional<int> rmemMax;
    app.add_option("--devices", counts, "Device counts to measure")
        ->check(CLI::Range(1, quillmere::devsim::MostGeneratedDevices));
    app.add_option("--runs", runs, "Runs per count")->check(CLI::Range(1, 100));
    app.add_option("--rmem-max", rmemMax,
                   "Grant receive buffers as a host whose net.core.rmem_max is this many bytes does to an "
                   "ordinary user (212992 on a stock kernel); the host's own setting is left alone")
        ->check(CLI::Range(2304, 1 << 30));
    int floodMs = 0;
    // The upper limit is one hour in milliseconds.
    app.add_option("--flood-ms", floodMs, "The first device re-sends its reply without pause this long")
        ->check(CLI::Range(0, 3600000));
    bool ahead = false;
    app.add_flag("--ahead", ahead,
                 "Run ahead of ordinary processes (root), so that the figures are the engine's and not the "
                 "load of a shared machine");
    // Returns from main on `--help` or a value out of range, so nothing below runs with unchecked
    // options.
    CLI11_PARSE(app, argc, argv);
    if (ahead && !quillmere::test::runAheadOfOrdinaryProcesses()) {
        std::perror("--ahead");
        return 1;
    }

    // Has to come before the first measureBurst, which sends.
    quillmere::test::requireIsolatedNetwork();
    for (const int count : counts) {
        for (int run = 0; run < runs; ++run) {
            const auto figures = quillmere::test::measureBurst(count, rmemMax, floodMs);
            if (!figures)
                return 1;
            // With 5000 devices and 4988 records stored, lost is 12. The cast keeps the
            // subtraction in size_t, as %zu expects.
            std::printf("devices=%d stored=%zu lost=%zu cycle=%lld ms kernel-drops=%ld rcvbuf=%d\n", figures->devices,
                        figures->stored, static_cast<std::size_t>(figures->devices) - figures->stored,
                        static_cast<long long>(figures->cycle.count()), figures->kernelDrops, figures->receiveBuffer);
            // Output to a pipe or file is buffered in blocks; flushing shows each run as it ends
            // and keeps it if a later one crashes.
            std::fflush(stdout);
        }
    }
    return 0;
}
