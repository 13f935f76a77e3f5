/*
 * Registers the reboot subcommand and runs it. A run goes through fixed stages: password source,
 * one discovery, restart, report. Each stage that fails ends the run with its own exit status, and
 * the later stages are then not tried.
 */
#include "platform/ipv4.h"
#include "tools/cli/commands.h"
#include "tools/cli/configure_device.h"
#include "tools/cli/device_lookup.h"
#include "tools/cli/engine_session.h"
#include "tools/cli/exit_codes.h"
#include "tools/cli/outcome.h"
#include "tools/cli/nothing_found.h"

namespace quillmere::cli {

CLI::App* addRebootCommand(CLI::App& app, RebootOptions& options)
{
    CLI::App* command = app.add_subcommand("reboot", "Restart a device");
    command->footer("One discovery finds the device, then it is asked to restart. The default password is tried "
                    "first; if the device refuses it, its password is asked for on the terminal (or read from "
                    "standard input with --password-stdin).\n"
                    "Exit status: 0 done, 1 no reply, 2 bad arguments, 3 bad reply, 4 refused, 5 no such device, "
                    "6 network failure.\n"
                    "Example: quillmere-cli reboot 00:0A:1B:FF:80:7F");
    addRequiredArgument(*command, "MAC", options.mac, "The device's MAC address, e.g. 00:0A:1B:FF:80:7F")
        ->check(macValidator());
    addJsonOption(*command, options.output,
                  "Print one JSON object with the keys mac, address, result, exitStatus, message and deviceMessage");
    addQuietOption(*command, options.output);
    addConfigurationOptions(*command, options.network, false);
    return command;
}

int runReboot(const RebootOptions& options)
{
    startOutput(options.output);
    // Settled before the discovery, so that a run without a usable password source ends as a usage
    // error with no search made.
    auto passwords = PasswordKeeper::fromOptions(options.network);
    if (!passwords)
        return ExitUsage;
    const MacAddress mac = macFrom(options.mac);
    const auto devices = discoverOnce(options.network, mac);
    if (!devices)
        return ExitNetwork;
    // The address stays empty until the device is found, so a report of a missing device carries
    // the MAC alone.
    DeviceOutcome outcome{0, macText(mac), "", ExitOk, "", "", ""};
    const DeviceRecord* device = findDevice(*devices, mac);
    if (!device) {
        outcome.exitStatus = ExitNotFound;
        outcome.message = notFoundText(mac, *devices);
        // The status is kept because the advice comes after the outcome, and the outcome's status
        // is what the program returns.
        const int status = reportOutcome(outcome, options.output.json);
        adviseNotFound(*devices, options.network);
        return status;
    }
    outcome.address = platform::dottedQuadFromNetworkOrder(device->ipAddress);
    // The device is named by its MAC, not by the address just found, which serves the report only.
    const ConfigureOutcome restarted = restartDevice(mac, *passwords);
    if (restarted.result == ResultOk) {
        outcome.message = outcome.mac + " restarts.";
    } else {
        const FailureReport report = failureReport(restarted);
        outcome.exitStatus = report.exitStatus;
        outcome.message = "failed to restart " + outcome.mac + ": " + report.message;
        // The device's own words go in a field of their own, apart from the message made here.
        outcome.deviceMessage = restarted.deviceMessage;
    }
    return reportOutcome(outcome, options.output.json);
}

} // namespace quillmere::cli
