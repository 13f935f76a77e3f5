// How soon the desktop program shows a big list and answers the desktop
// again: launch, then Refresh, with many simulated devices; peak memory.
// Sends, and needs a display of its own, so it runs like this:
//   tests/netns/run-isolated --loopback -- xvfb-run -a quillmere_bench_window --devices 5000 [--refresh]
//   ... quillmere_bench_window --flood-ms 20000   (one device re-sends its reply that long)
//   ... quillmere_bench_window --devices 20000 --floor build/bench/quillmere_bench_plain_receive
// With --floor, the bare receive loop runs against the same simulator first,
// and the window's times are put beside its wall time: the protocol's floor.
// Since a loaded machine's simulator sends a burst faster in one run than in
// the next, each run also gives its own floor: when the table last grew plus
// the quiet wait ("quiet-end"), and the replies the kernel dropped meanwhile.
// "Answering" means: every liveness ping (_NET_WM_PING, sent every 20 ms as a
// desktop would) is answered within 200 ms for a whole second.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include <CLI/CLI.hpp>

#include <QApplication>
#include <QHeaderView>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "discovery/device_table.h"
#include "discovery/worker.h"
#include "platform/socket_seam.h"
#include "protocol/timing.h"
#include "settings/settings_profile.h"
#include "tests/support/isolation.h"
#include "tests/support/liveness_pinger.h"
#include "tests/support/net_counters.h"
#include "tools/devsim/device_config.h"
#include "ui/device_list_model.h"
#include "ui/discovery_dialog.h"
#include "ui/platform_qt/qt_worker_host.h"

using namespace quillmere;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

constexpr milliseconds AnswerBound{200};
constexpr milliseconds SteadyFor{1000};

// "VmHWM:" (peak) or "VmRSS:" (now), in kB.
long rssKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::strlen(field)));
    return -1;
}

// The first moment from `from` on after which every ping is answered within
// the bound for SteadyFor; none when the pings so far do not show one.
std::optional<Clock::time_point> steadyFrom(const test::LivenessPinger& pinger, Clock::time_point from)
{
    const auto pings = pinger.pings();
    std::optional<Clock::time_point> start;
    for (const auto& ping : pings) {
        if (ping.sent < from)
            continue;
        const bool prompt = ping.answered && *ping.answered - ping.sent <= AnswerBound;
        if (!prompt) {
            if (!ping.answered)
                return std::nullopt; // not yet known
            start.reset();
            continue;
        }
        if (!start)
            start = std::max(from, ping.sent);
        if (ping.sent - *start >= SteadyFor)
            return start;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    CLI::App app{"Measures the desktop program with many simulated devices"};
    int devices = 1000;
    std::string config;
    std::string devsim = QUILLMERE_DEVSIM;
    bool refresh = false;
    std::string screenshots;
    int timeoutSeconds = 300;
    int floodMs = 0;
    std::string floor;
    int rmemMax = 0;
    app.add_option("--devices", devices, "Simulated devices")->check(CLI::Range(1, devsim::MostGeneratedDevices));
    app.add_option("--config", config, "A device file for the simulator instead of --devices");
    app.add_option("--devsim", devsim, "The simulator program");
    app.add_flag("--refresh", refresh, "Also measure a Refresh");
    app.add_option("--screenshots", screenshots, "Save the window sorted by each column as PREFIX-N.png");
    app.add_option("--timeout", timeoutSeconds, "Give up after this many seconds per step");
    app.add_option("--flood-ms", floodMs, "One device that re-sends its reply without pause this long")
        ->check(CLI::Range(1, 3600000));
    app.add_option("--rmem-max", rmemMax,
                   "Grant the window's receive buffer as a host whose net.core.rmem_max is this many bytes does to "
                   "an ordinary user (212992 on a stock kernel); the host's own setting is left alone")
        ->check(CLI::Range(2304, 1 << 30));
    app.add_option("--floor", floor, "The bare receive loop to run first, as the floor of the window's times");
    CLI11_PARSE(app, argc, argv);
    test::requireIsolatedNetwork();

    // Settings go to a directory of the run's own, not to the user's profile.
    QTemporaryDir work;
    qputenv("XDG_CONFIG_HOME", work.path().toLocal8Bit());
    if (floodMs > 0) {
        config = work.filePath(QStringLiteral("flood.json")).toStdString();
        std::ofstream(config) << R"([{"mac": "02:00:00:00:00:01", "ip": "127.0.5.10", "name": "Flooding device", )"
                              << R"("floodMs": )" << floodMs << "}]\n";
    }
    QProcess simulator;
    QStringList arguments{"--no-http"};
    if (config.empty())
        arguments << "--devices" << QString::number(devices) << "--first-address"
                  << "127.1.0.1";
    else
        arguments << "--config" << QString::fromStdString(config);
    simulator.start(QString::fromStdString(devsim), arguments);
    std::string output;
    while (output.find("ready") == std::string::npos && simulator.waitForReadyRead(10000))
        output += simulator.readAllStandardOutput().toStdString();
    if (output.find("ready") == std::string::npos) {
        std::fprintf(stderr, "the simulator did not start\n");
        return 1;
    }
    simulator.closeReadChannel(QProcess::StandardOutput); // its request log is not ours to read

    std::optional<milliseconds> floorWall;
    if (!floor.empty()) {
        QProcess floorRun;
        const auto started = Clock::now();
        QStringList floorArguments;
        if (rmemMax > 0)
            floorArguments << "--rmem-max" << QString::number(rmemMax);
        floorRun.start(QString::fromStdString(floor), floorArguments);
        if (!floorRun.waitForFinished(timeoutSeconds * 1000) || floorRun.exitCode() != 0) {
            std::fprintf(stderr, "the floor did not run: %s\n", floorRun.errorString().toLocal8Bit().constData());
            return 1;
        }
        floorWall = std::chrono::duration_cast<milliseconds>(Clock::now() - started);
        std::printf("floor: %s wall=%lld ms\n", floorRun.readAllStandardOutput().trimmed().constData(),
                    static_cast<long long>(floorWall->count()));
    }

    const auto launched = Clock::now();
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    auto* profile = new SettingsProfile;
    auto* window = new DiscoveryDialog(*profile);
    auto* host = new QtWorkerHost(window, *profile);

    // When the list first shows devices, whatever the window is busy with. A
    // cycle holds the table until it ends, so the first list shows every
    // device that reached the table (a burst too big for the receive buffer
    // loses some; "rows" says how many).
    std::optional<Clock::time_point> shown;
    QObject::connect(&window->model(), &QAbstractItemModel::modelReset, [&] {
        if (!shown && window->model().state() == DeviceListModel::State::Devices)
            shown = Clock::now();
    });
    window->show();
    test::LivenessPinger pinger(static_cast<std::uint32_t>(window->winId()), milliseconds(20));
    if (!pinger.connected()) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    const long rssBefore = rssKilobytes("VmRSS:");
    // When the table last grew: its count is read without the lock, as the
    // window reads it.
    std::atomic<bool> watching{true};
    std::atomic<Clock::rep> lastGrowth{0};
    std::thread growthWatch([&] {
        std::size_t count = 0;
        while (watching.load()) {
            if (const std::size_t now = deviceTable().count(); now != count) {
                count = now;
                lastGrowth.store(Clock::now().time_since_epoch().count());
            }
            std::this_thread::sleep_for(milliseconds(1));
        }
    });
    const long dropsBefore = test::udpReceiveBufferErrors();
    platform::seam::limitReceiveBuffer(rmemMax);
    const auto workerStarted = Clock::now();
    startDiscoveryWorker(*host);

    const auto measure = [&](const char* step, Clock::time_point from) -> bool {
        const auto limit = from + std::chrono::seconds(timeoutSeconds);
        std::optional<Clock::time_point> steady;
        while (Clock::now() < limit) {
            QTest::qWait(50);
            if (shown && (steady = steadyFrom(pinger, *shown)))
                break;
        }
        if (!steady) {
            std::printf("%s: not done within %d s\n", step, timeoutSeconds);
            return false;
        }
        const auto ms = [&](Clock::time_point t) {
            return static_cast<long long>(std::chrono::duration_cast<milliseconds>(t - from).count());
        };
        std::printf("%s: devices=%d rows=%d worker=%lld ms shown=%lld ms answering=%lld ms worst-ping=%lld ms "
                    "peak-rss=%ld kB rss-before=%ld kB rss-now=%ld kB",
                    step, config.empty() ? devices : window->model().rowCount(), window->model().rowCount(),
                    ms(std::max(from, workerStarted)), ms(*shown), ms(*steady),
                    static_cast<long long>(pinger.worstWait(from, *steady).count()), rssKilobytes("VmHWM:"), rssBefore,
                    rssKilobytes("VmRSS:"));
        const auto grew = Clock::time_point(Clock::duration(lastGrowth.load()));
        if (grew > from) {
            const long long quietEnd = ms(grew) + static_cast<long long>(timing().quietWait.count());
            std::printf(" quiet-end=%lld ms shown-over-quiet-end=%lld ms kernel-drops=%ld", quietEnd,
                        ms(*shown) - quietEnd, test::udpReceiveBufferErrors() - dropsBefore);
        }
        if (floorWall)
            std::printf(" shown-over-floor=%lld ms answering-over-floor=%lld ms",
                        ms(*shown) - static_cast<long long>(floorWall->count()),
                        ms(*steady) - static_cast<long long>(floorWall->count()));
        std::printf("\n");
        std::fflush(stdout);
        return true;
    };

    bool ok = measure("launch", launched);
    if (ok && refresh) {
        shown.reset();
        const auto pressed = Clock::now();
        window->findChild<QPushButton*>("refresh")->click();
        ok = measure("refresh", pressed);
    }
    if (ok && !screenshots.empty()) {
        for (int column = 3; column >= 0; --column) {
            emit window->deviceList().header()->sectionClicked(column);
            QTest::qWait(300);
            const QString file = QString::fromStdString(screenshots) + QStringLiteral("-%1.png").arg(column);
            window->screen()->grabWindow(window->winId()).save(file);
        }
    }
    watching.store(false);
    growthWatch.join();
    stopDiscoveryWorker();
    host->forgetMainWindow();
    simulator.kill();
    simulator.waitForFinished();
    std::fflush(stdout);
    std::_Exit(ok ? 0 : 1); // the worker is never waited for, as in the program
}
