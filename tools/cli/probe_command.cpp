/*
 * Registers the probe subcommand and runs it: the typed address becomes one yes or no about port
 * 80, reported as text or JSON with a matching exit status.
 */
#include "platform/ipv4.h"
#include "presentation/change_steps.h"
#include "tools/cli/commands.h"
#include "tools/cli/configure_device.h"
#include "tools/cli/engine_session.h"
#include "tools/cli/exit_codes.h"
#include "tools/cli/messages.h"
#include "tools/cli/outcome.h"

namespace quillmere::cli {

CLI::App* addProbeCommand(CLI::App& app, ProbeOptions& options)
{
    CLI::App* command = app.add_subcommand("probe", "Check that a device answers on port 80");
    command->footer("Tries TCP connections to port 80 until one succeeds or the probe limit has passed.\n"
                    "Exit status: 0 it answers, 1 it does not.\n"
                    "Example: quillmere-cli probe 192.168.1.20");
    addRequiredArgument(*command, "ADDRESS", options.address, "The device's IPv4 address")
        ->check(deviceAddressValidator());
    addJsonOption(*command, options.output,
                  "Print one JSON object with the keys mac (empty), address, result, exitStatus, message and "
                  "deviceMessage (empty)");
    addQuietOption(*command, options.output);
    addAdapterOption(*command, options.network);
    addProbeLimitOption(*command, options.network);
    return command;
}

int runProbe(const ProbeOptions& options)
{
    startOutput(options.output);
    // The probe binds to the discovery adapter itself; no protocol socket is needed.
    useNetworkOptions(options.network);
    // The option's validator has already turned away text that is no device address, so the
    // conversion needs no error path here.
    const std::uint32_t address = addressFrom(options.address);
    const std::string shown = platform::dottedQuadFromNetworkOrder(address);
    // Filled in as a success; a failed probe replaces just the status and the message. The first
    // text, the MAC, stays empty because a probe starts from an address and learns no MAC.
    DeviceOutcome outcome{0, "", shown, ExitOk, shown + " answers on port 80.", "", ""};
    if (!deviceAnswers(address)) {
        outcome.exitStatus = ExitNoReply;
        outcome.message = notRespondingText(address);
    }
    // Both results leave through here, so the exit status and the printed outcome agree.
    return reportOutcome(outcome, options.output.json);
}

} // namespace quillmere::cli
