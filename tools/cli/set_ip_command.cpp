/*
 * Registers the set-ip subcommand and runs it. The typed arguments become one set of settings,
 * which is checked in stages: by itself, against the devices a discovery finds, and against other
 * hosts at the new address. Only then is the device configured, restarted if need be, and probed
 * at its new address. One outcome is filled in along the way and reported at whichever stage the
 * run ends, so text, JSON and exit status come from the same place.
 */
#include <iostream>

#include "discovery/address_rules.h"
#include "discovery/device_page.h"
#include "discovery/host_at_address.h"
#include "platform/ipv4.h"
#include "presentation/change_steps.h"
#include "tools/cli/commands.h"
#include "tools/cli/configure_device.h"
#include "tools/cli/device_lookup.h"
#include "tools/cli/engine_session.h"
#include "tools/cli/exit_codes.h"
#include "tools/cli/input_parsing.h"
#include "tools/cli/messages.h"
#include "tools/cli/outcome.h"
#include "tools/cli/nothing_found.h"
#include "tools/cli/rule_text.h"

namespace quillmere::cli {

namespace {

// The settings as typed: ADDRESS MASK GATEWAY, or ADDRESS/BITS GATEWAY.
std::optional<NetConfigSettings> settingsFrom(const SetIpOptions& options, std::string& problem)
{
    InputError error;
    const auto address = platform::addressWithPrefixFromText(options.address, &error);
    if (!address) {
        problem = describeInputError("ADDRESS", options.address, error);
        return std::nullopt;
    }
    // Points at the argument that holds the gateway, which depends on how the mask was given.
    const std::string* gateway = &options.gateway;
    std::uint32_t mask = 0;
    if (address->mask) {
        // With the mask in ADDRESS, a fourth argument has no meaning left, so it is refused
        // instead of ignored.
        if (!options.gateway.empty()) {
            problem = "ADDRESS " + options.address + " gives the mask already: leave out MASK and give only GATEWAY";
            return std::nullopt;
        }
        gateway = &options.mask;
        mask = *address->mask;
    } else if (options.mask.empty()) {
        problem = "MASK is required unless ADDRESS gives it as ADDRESS/BITS";
        return std::nullopt;
    } else {
        mask = addressFrom(options.mask);
    }
    // Left out, the gateway is none.
    const std::uint32_t gatewayAddress = gateway->empty() ? 0 : addressFrom(*gateway);
    // The MAC, like a separate mask and the gateway, passed its validator while the command line
    // was parsed; what is checked here is how the arguments fit together.
    return NetConfigSettings{address->address, mask, gatewayAddress, macFrom(options.mac)};
}

std::string settingsText(const NetConfigSettings& settings)
{
    return "IP address " + platform::dottedQuadFromNetworkOrder(settings.ipAddress) + ", subnet mask "
           + platform::dottedQuadFromNetworkOrder(settings.subnetMask) + ", gateway "
           + platform::dottedQuadFromNetworkOrder(settings.gateway);
}

} // namespace

CLI::App* addSetIpCommand(CLI::App& app, SetIpOptions& options)
{
    CLI::App* command = app.add_subcommand("set-ip", "Give a device its IPv4 address, subnet mask and gateway");
    command->footer("The settings are checked first: a mask with gaps, the subnet's network or broadcast address, "
                    "a multicast address or a gateway equal to the address are refused; a gateway outside the "
                    "subnet, or an address another device answering the discovery uses, are refused unless "
                    "--force is given. One discovery finds the device. The default password is tried first; if "
                    "the device refuses it, its password is asked for on the terminal (or read from standard "
                    "input with --password-stdin), never on the command line. A device that already had an "
                    "address restarts afterwards. Then the tool waits for the device to answer at its new "
                    "address.\n"
                    "Exit status: 0 done, 1 no reply, 2 bad arguments or settings (nothing sent), 3 bad reply, "
                    "4 refused, 5 no such device, 6 network failure, 7 set but the device does not answer on "
                    "port 80.\n"
                    "Examples: quillmere-cli set-ip 00:0A:1B:FF:80:7F 192.168.1.20 255.255.255.0 192.168.1.1\n"
                    "          quillmere-cli set-ip 000A1BFF807F 192.168.1.20/24");
    addRequiredArgument(*command, "MAC", options.mac,
                        "The device's MAC address: 00:0A:1B:FF:80:7F, 00-0A-..., 000a.1bff.807f or 000A1BFF807F")
        ->check(macValidator());
    addRequiredArgument(*command, "ADDRESS", options.address,
                        "The new IPv4 address, or ADDRESS/BITS, which gives the mask (then MASK is left out)")
        ->check(cidrValidator());
    // MASK and GATEWAY are optional to the parser, since it cannot know whether ADDRESS carries
    // the mask; settingsFrom decides whether one is missing.
    command->add_option("MASK", options.mask, "The new subnet mask; left out when ADDRESS/BITS gives it")
        ->check(addressValidator())
        ->type_name("");
    command->add_option("GATEWAY", options.gateway, "The new default gateway; left out or 0.0.0.0 for none")
        ->check(addressValidator())
        ->type_name("");
    auto* reboot = command->add_flag("--reboot", options.reboot,
                                     "Restart the device after the change (default: only if it had an address)");
    auto* noReboot = command->add_flag("--no-reboot", options.noReboot, "Do not restart the device after the change");
    // Giving both flags is a usage error at parsing, so runSetIp need not choose between them.
    reboot->excludes(noReboot);
    command->add_flag("--no-probe", options.noProbe,
                      "Do not wait for the device to answer at its new address afterwards");
    command->add_flag("--force", options.force,
                      "Send settings that are only probably wrong (a gateway outside the subnet, an address another "
                      "device or host uses); settings that would leave the device unreachable are never sent");
    addJsonOption(*command, options.output,
                  "Print one JSON object with the keys mac, address, result, exitStatus, message and deviceMessage");
    addQuietOption(*command, options.output);
    addConfigurationOptions(*command, options.network);
    return command;
}

int runSetIp(const SetIpOptions& options)
{
    startOutput(options.output);
    std::string problem;
    const auto parsed = settingsFrom(options, problem);
    if (!parsed) {
        reportError(problem);
        return ExitUsage;
    }
    const NetConfigSettings& settings = *parsed;
    // The address here is the new one, not the one the device has now, so even a refusal names the
    // settings asked for.
    DeviceOutcome outcome{
        0, macText(settings.mac), platform::dottedQuadFromNetworkOrder(settings.ipAddress), ExitOk, "", "", ""};
    // Names the first problem only and needs a list that is not empty. It can promise that nothing
    // was sent because each use comes before configureDevice.
    const auto refuse = [&](const std::vector<AddressProblem>& problems) {
        outcome.exitStatus = ExitUsage;
        outcome.message = refusalText(problems.front(), options.force) + "; nothing was sent";
        return reportOutcome(outcome, options.output.json);
    };
    // Everything but the list is checked before anything at all goes out.
    if (const auto problems = blockingProblems(addressProblems(settings), options.force); !problems.empty())
        return refuse(problems);

    // Taken after the checks that need no network, so that settings refused outright do not ask
    // for a password, and before the discovery, so that a missing password costs no search.
    auto passwords = PasswordKeeper::fromOptions(options.network);
    if (!passwords)
        return ExitUsage;
    const auto devices = discoverOnce(options.network, settings.mac);
    if (!devices)
        return ExitNetwork;
    const DeviceRecord* device = findDevice(*devices, settings.mac);
    if (!device) {
        outcome.exitStatus = ExitNotFound;
        outcome.message = notFoundText(settings.mac, *devices);
        const int status = reportOutcome(outcome, options.output.json);
        adviseNotFound(*devices, options.network);
        return status;
    }
    // The same rules again, now with the devices found, which can show that another one uses the
    // new address.
    if (const auto problems = blockingProblems(addressProblems(settings, *devices), options.force); !problems.empty())
        return refuse(problems);
    // This finds a soft problem, which --force would let through, so the check and its possible
    // wait are left out when forced. It comes last because it needs the device's present address
    // and the list.
    if (!options.force) {
        if (const auto host = hostAtAddress(settings, device->ipAddress, *devices))
            return refuse({*host});
    }

    const bool rebootAfterwards = options.reboot || (!options.noReboot && device->ipAddress != 0);
    // Made before anything is sent, because two places need it: the callback that prints it ahead
    // of the probe, and the final message.
    const std::string setText =
        outcome.mac + ": " + settingsText(settings) + " set" + (rebootAfterwards ? "; the device restarts" : "") + ".";
    // A probe of 0.0.0.0 would reach this host itself, not the device.
    const bool probe = !options.noProbe && settings.ipAddress != 0;
    // Tells the user that the settings are in place while the wait for the device goes on; endl
    // flushes it at once. With --json it prints nothing, so standard output holds a single object.
    const ProbeAfterwards probing{"", [&] {
                                      if (!options.output.json)
                                          std::cout << setText << std::endl;
                                  }};
    // A null probe means that configureDevice does not wait for the device at its new address.
    const ConfigureOutcome configured =
        configureDevice(settings, rebootAfterwards, *passwords, probe ? &probing : nullptr);
    if (configured.change == ChangeOutcome::NotSet) {
        const FailureReport report = failureReport(configured);
        outcome.exitStatus = report.exitStatus;
        outcome.message = "failed to set the IP address of " + outcome.mac + ": " + report.message;
        // Only a device that answered the search with its old settings gets here without a refusal.
        if (configured.result == ResultNoReply)
            outcome.message += "; it still has its old settings";
        // After no reply both hints are added, this one last; a bad reply gets this one alone,
        // since it does not show which settings the device holds.
        if (configured.result == ResultNoReply || configured.result == ResultBadReply)
            outcome.message += "; the device may not support remote IP setting: upgrade its firmware and try again";
        outcome.deviceMessage = configured.deviceMessage;
        return reportOutcome(outcome, options.output.json);
    }
    // Looked at twice: an unknown change is reported at once, while any other report waits until
    // the probe's result is in the message.
    const auto unconfirmed = unconfirmedReport(configured.change);
    if (configured.change == ChangeOutcome::Unknown) {
        outcome.exitStatus = unconfirmed->exitStatus;
        outcome.message = outcome.mac + ": " + settingsText(settings) + ": " + unconfirmed->message;
        return reportOutcome(outcome, options.output.json);
    }

    outcome.message = setText;
    if (settings.ipAddress == 0 && !options.noProbe)
        outcome.message += " The device has no IP address now, so it is not probed.";
    // Anything but a clear yes counts as not answering and leads to the branch below.
    if (probe && configured.answers == true) {
        const std::string answers = "The device answers at " + devicePageUrl(settings.ipAddress);
        // In text mode the callback is what prints setText, so repeating it here would show it
        // twice; the JSON message has to carry both sentences.
        outcome.message = options.output.json ? outcome.message + " " + answers : answers;
    } else if (probe) {
        outcome.exitStatus = ExitNotAnswering;
        outcome.message = "the settings were set, but " + notRespondingText(settings.ipAddress);
    }
    // Takes the place of the probe's exit status: when the change is unconfirmed and the device
    // does not answer either, this status is returned, while the message tells of both.
    if (unconfirmed) {
        // Before the probe's words: the restart is what the user has to see to.
        outcome.exitStatus = unconfirmed->exitStatus;
        outcome.message = outcome.mac + ": " + unconfirmed->message + ". " + outcome.message;
    }
    return reportOutcome(outcome, options.output.json);
}

} // namespace quillmere::cli
