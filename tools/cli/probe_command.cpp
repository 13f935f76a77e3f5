#include <iostream>

#include "discovery/pinger.h"
#include "tools/cli/commands.h"
#include "tools/cli/device_view.h"
#include "tools/cli/engine_session.h"
#include "tools/cli/exit_codes.h"
#include "tools/cli/messages.h"

namespace quillmere::cli {

CLI::App* addProbeCommand(CLI::App& app, ProbeOptions& options)
{
    CLI::App* command = app.add_subcommand("probe", "Check that a device answers on port 80");
    command->footer("Tries TCP connections to port 80 until one succeeds or the probe limit has passed.\n"
                    "Exit status: 0 it answers, 1 it does not.\n"
                    "Example: quillmere-cli probe 192.168.1.20");
    addRequiredArgument(*command, "ADDRESS", options.address, "The device's IPv4 address")
        ->check(deviceAddressValidator());
    addAdapterOption(*command, options.network);
    addProbeLimitOption(*command, options.network);
    return command;
}

int runProbe(const ProbeOptions& options)
{
    // The probe binds to the discovery adapter itself; no protocol socket is needed.
    useNetworkOptions(options.network);
    const std::uint32_t address = addressFrom(options.address);
    if (!Pinger::rawPing(address)) {
        std::cout << NotResponding << std::endl;
        return ExitFailed;
    }
    std::cout << addressString(address) << " answers on port 80." << std::endl;
    return ExitOk;
}

} // namespace quillmere::cli
