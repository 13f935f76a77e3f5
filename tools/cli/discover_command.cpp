#include <iostream>

#include "tools/cli/commands.h"
#include "tools/cli/engine_session.h"
#include "tools/cli/exit_codes.h"
#include "tools/cli/listing_output.h"

namespace quillmere::cli {

CLI::App* addDiscoverCommand(CLI::App& app, DiscoverOptions& options)
{
    CLI::App* command = app.add_subcommand("discover", "List the devices on the network, sorted by IP address");
    command->footer("Runs one discovery: one request, then replies until the network has been quiet for a "
                    "second. No device answering is not an error: the list is empty and the exit status 0.\n"
                    "Example: quillmere-cli discover --json");
    command->add_flag("--json", options.json,
                      "Print one JSON array of objects with the keys ip, mac, name, product, productCode, auxCode, "
                      "auxText, productText, subnetMask and gateway");
    addAdapterOption(*command, options.network);
    addQuietWaitOption(*command, options.network);
    return command;
}

int runDiscover(const DiscoverOptions& options)
{
    const auto devices = discoverOnce(options.network);
    if (!devices)
        return ExitNetworkSetUp;
    if (options.json) {
        std::cout << formatDeviceJson(*devices) << std::flush;
        return ExitOk;
    }
    std::vector<DeviceView> views;
    for (const DeviceRecord& record : *devices)
        views.push_back(makeDeviceView(record));
    std::cout << formatDeviceTable(views) << std::flush;
    return ExitOk;
}

} // namespace quillmere::cli
