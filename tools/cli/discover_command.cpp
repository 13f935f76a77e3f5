/*
 * Defines the discover command and runs it in one of three ways: on other hosts, as a list redrawn
 * in place, or as a single local listing. runDiscover chooses, and refuses combinations that do
 * not go together before a request is sent. The single listing fills the shared device table and
 * reads it back under its lock, while watching works on record lists that each discovery returns.
 * The options object is filled while the command line is parsed, so it must live at least until
 * the command has run.
 */
#include <algorithm>
#include <chrono>
#include <ctime>
#include <iostream>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "discovery/device_table.h"
#include "presentation/device_json.h"
#include "presentation/device_rows.h"
#include "tools/cli/nothing_found.h"
#include "tools/cli/commands.h"
#include "tools/cli/engine_session.h"
#include "tools/cli/exit_codes.h"
#include "tools/cli/listing_output.h"
#include "tools/cli/messages.h"
#include "tools/cli/remote_discovery.h"
#include "protocol/channel.h"
#include "tools/cli/terminal.h"

namespace quillmere::cli {

namespace {

// The adapters are read anew for each table, so a redraw follows changes to them. All rows are
// collected before formatting, because whether the adapter column is shown depends on the whole
// set.
std::string tableOf(const std::vector<DeviceRecord>& devices)
{
    const std::vector<LocalAdapter> adapters = localAdapters();
    std::vector<TableRow> rows;
    for (const DeviceRecord& record : devices)
        rows.push_back(tableRow(viewOf(record), adapters));
    return formatDeviceTable(rows, showsAdapterColumn(rows));
}

// Cursor home, then erase the screen: the table is redrawn in place.
constexpr char ClearScreen[] = "\x1B[H\x1B[2J";

std::string clockText()
{
    const std::time_t now = std::time(nullptr);
    // A time such as 08:05:09 takes eight characters and the closing null, which fits.
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", std::localtime(&now));
    return text;
}

// The table with a first column that marks with '*' every device that was
// not in the first listing, for the installer who plugs devices in one after another.
std::string markedTable(const std::vector<DeviceRecord>& devices, const std::set<MacAddress>& first)
{
    // The marks rely on the table's shape: one heading line, then one line for each device in the
    // order of `devices`.
    const std::string table = tableOf(devices);
    if (devices.empty())
        return table;
    std::string out;
    std::size_t row = 0;
    for (std::size_t start = 0; start < table.size(); ++row) {
        const std::size_t end = table.find('\n', start);
        // Row 0 is the heading and is only indented; row 1 belongs to devices[0], and so on.
        const bool fresh = row > 0 && !first.contains(devices[row - 1].mac);
        // Each line has to end in a line feed: without one `end` would be npos, and the next start
        // would wrap round to 0.
        out += (fresh ? "* " : "  ") + table.substr(start, end - start + 1);
        start = end + 1;
    }
    return out;
}

// Returns only when a discovery fails; otherwise it runs until the user interrupts it. New devices
// are judged against the first listing, not the previous one, so a mark stays for as long as the
// device is listed.
int watch(const DiscoverOptions& options)
{
    // The period runs from one discovery's start to the next one's, so that
    // "every 1 s" is not every second plus the discovery's own quiet wait.
    const std::chrono::seconds period(options.watchSeconds);
    auto started = std::chrono::steady_clock::now();
    // The network options are given here once; the later rounds call discoverAgain without them.
    auto devices = discoverOnce(options.network);
    if (!devices)
        return ExitNetwork;
    // Kept by MAC, so a known device that turns up at another address is not counted as new.
    std::set<MacAddress> first;
    for (const DeviceRecord& device : *devices)
        first.insert(device.mac);
    const std::string since = clockText();
    while (true) {
        std::size_t fresh = 0;
        for (const DeviceRecord& device : *devices)
            fresh += first.contains(device.mac) ? 0 : 1;
        std::cout << ClearScreen << "Every " << options.watchSeconds << " s, " << clockText() << "; " << devices->size()
                  << (devices->size() == 1 ? " device" : " devices") << ", " << fresh << " new since " << since
                  << " (marked *). Ctrl+C ends.\n\n"
                  << markedTable(*devices, first) << std::flush;
        // A discovery that took longer than the period is followed at once.
        started = std::max(started + period, std::chrono::steady_clock::now());
        // `started` already holds the next start. With a period of 5 s and a start at 0, a
        // discovery done at 2 is followed at 5; one done at 7 is followed at once, and the round
        // after that is due at 12, not 10.
        std::this_thread::sleep_until(started);
        devices = discoverAgain();
        if (!devices)
            return ExitNetwork;
    }
}

} // namespace

CLI::App* addDiscoverCommand(CLI::App& app, DiscoverOptions& options)
{
    CLI::App* command = app.add_subcommand("discover", "List the devices on the network, sorted by IP address");
    command->footer("Runs one discovery: a request, sent again within the first second and for as long as "
                    "repeats still bring devices not seen before, then replies until no new device has answered "
                    "for a second (--quiet-wait; raise it on a slow link). No device answering is not an error: the "
                    "list is empty and the exit status 0, "
                    "with a hint on standard error why (on a terminal, or with --verbose). A request that "
                    "cannot be sent exits with status 6.\n"
                    "Examples: quillmere-cli discover --json\n"
                    "          quillmere-cli discover --via north.example.net --via south.example.net");
    addJsonOption(*command, options.output,
                  "Print one JSON array of objects with the keys ip, mac, name, product, productCode, auxCode, "
                  "auxText, productText, subnetMask, gateway, adapter (the local address the reply came in on) and "
                  "otherAdapter (another one the same device answered on, or empty)");
    // The range keeps out 0, which runDiscover takes as no watching.
    command
        ->add_option("--watch", options.watchSeconds,
                     "On a terminal, start a discovery every SECONDS (at once after one that took longer) and "
                     "redraw the list in place, marking the devices that were not there at first; Ctrl+C ends")
        ->check(CLI::Range(1, 3600).description(""))
        ->type_name("SECONDS");
    // expected(1) lets each --via take a single host, where a list option would otherwise go on
    // taking the words after it; TakeAll then collects the repeats, so --via a --via b gives both.
    // The validator accepts a host when notAHost returns an empty text.
    command
        ->add_option("--via", options.via,
                     "Run the discovery on HOST instead, over ssh (with the user's ssh configuration, asking "
                     "nothing), where quillmere-cli is installed; repeated, on every HOST at once, merged into "
                     "one list with a Site column first (a site key in JSON). A host that cannot be listed is "
                     "named on standard error and the others are listed all the same; the exit status is then 1. "
                     "--adapter and the waits are the hosts'")
        ->check(CLI::Validator([](std::string& host) { return notAHost(host); }, "", "HOST"))
        ->type_name("HOST")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    addQuietOption(*command, options.output);
    addAdapterOption(*command, options.network, "--via");
    addQuietWaitOption(*command, options.network);
    addMaxWaitOption(*command, options.network);
    addVerboseOption(*command, options.network);
    return command;
}

int runDiscover(const DiscoverOptions& options)
{
    startOutput(options.output);
    if (options.watchSeconds > 0) {
        if (!options.via.empty()) {
            reportError("--watch redraws this host's list; with --via, run discover --via repeatedly instead");
            return ExitUsage;
        }
        // The redraw writes escape sequences that clear the screen, which would end up as stray
        // characters in a file, a pipe or JSON.
        if (options.output.json || !isTerminal(Stream::Output)) {
            reportError("--watch redraws the list on a terminal; in a script or with --json, run discover "
                        "repeatedly instead");
            return ExitUsage;
        }
        return watch(options);
    }
    // Comes before anything local: with --via, no discovery is started here.
    if (!options.via.empty())
        return runDiscoverVia(options);
    // Reports only whether the discovery could be run; the devices are left in the table, which
    // the block below reads.
    if (!discoverIntoTable(options.network))
        return ExitNetwork;
    // Declared outside the block because the hint comes after the lock is released.
    bool none = false;
    {
        // Views of the table's devices, valid while the lock is held; nothing
        // else uses the table in this program, so writing under it keeps no one waiting.
        std::lock_guard lock(tableLock());
        // Collected into a vector so that they can be sorted by address without touching the
        // table's own order.
        std::vector<quillmere::DeviceView> devices;
        devices.reserve(deviceTable().count());
        deviceTable().forEachDevice([&](const quillmere::DeviceView& device) { devices.push_back(device); });
        sortByAddress(devices);
        if (options.output.json)
            writeDeviceListJson(std::cout, devices);
        else
            writeDeviceTable(std::cout, devices);
        std::cout << std::flush;
        // The views must not be used past this block, so just this one fact about them is carried
        // out of it. An empty list still ends in ExitOk.
        none = devices.empty();
    }
    // Scripts that read standard error get the hint only when they ask for it.
    if (none)
        explainNothingFound(options.network);
    return ExitOk;
}

} // namespace quillmere::cli
