#include <iostream>

#include "discovery/device_text.h"
#include "tools/cli/commands.h"
#include "tools/cli/configure_device.h"
#include "tools/cli/device_view.h"
#include "tools/cli/engine_session.h"
#include "tools/cli/exit_codes.h"
#include "tools/cli/messages.h"

namespace quillmere::cli {

namespace {

std::string setIpFailureText(const std::string& mac, ExchangeResult result)
{
    std::string text = "failed to set the IP address of " + mac + ": " + failureText(result);
    if (result == ResultNoReply || result == ResultBadReply)
        text += "; the device may not support remote IP setting: upgrade its firmware and try again";
    return text;
}

} // namespace

CLI::App* addSetIpCommand(CLI::App& app, SetIpOptions& options)
{
    CLI::App* command = app.add_subcommand("set-ip", "Give a device its IPv4 address, subnet mask and gateway");
    command->footer("One discovery finds the device. The default password is tried first; if the device refuses "
                    "it, its password is asked for on the terminal (or read from standard input with "
                    "--password-stdin), never on the command line. A device that already had an address restarts "
                    "afterwards. Then the tool waits for the device to answer at its new address.\n"
                    "Exit status: 0 done, 1 no reply, 2 network failure or bad arguments, 3 bad reply, "
                    "4 refused, 5 no such device.\n"
                    "Example: quillmere-cli set-ip 00:0A:1B:FF:80:7F 192.168.1.20 255.255.255.0 192.168.1.1");
    addRequiredArgument(*command, "MAC", options.mac, "The device's MAC address, e.g. 00:0A:1B:FF:80:7F")
        ->check(macValidator());
    addRequiredArgument(*command, "ADDRESS", options.address, "The new IPv4 address")->check(addressValidator());
    addRequiredArgument(*command, "MASK", options.mask, "The new subnet mask")->check(addressValidator());
    addRequiredArgument(*command, "GATEWAY", options.gateway, "The new default gateway; 0.0.0.0 for none")
        ->check(addressValidator());
    auto* reboot = command->add_flag("--reboot", options.reboot,
                                     "Restart the device after the change (default: only if it had an address)");
    auto* noReboot = command->add_flag("--no-reboot", options.noReboot, "Do not restart the device after the change");
    reboot->excludes(noReboot);
    command->add_flag("--no-probe", options.noProbe,
                      "Do not wait for the device to answer at its new address afterwards");
    addConfigurationOptions(*command, options.network);
    return command;
}

int runSetIp(const SetIpOptions& options)
{
    auto passwords = PasswordKeeper::fromOptions(options.network);
    if (!passwords)
        return ExitUsage;
    const auto devices = discoverOnce(options.network);
    if (!devices)
        return ExitNetworkSetUp;
    const MacAddress mac = macFrom(options.mac);
    const DeviceRecord* device = answeringDevice(*devices, mac);
    if (!device)
        return ExitNotFound;

    const NetConfigSettings settings{addressFrom(options.address), addressFrom(options.mask),
                                     addressFrom(options.gateway), mac};
    const bool rebootAfterwards = options.reboot || (!options.noReboot && device->ipAddress != 0);
    const ConfigureOutcome outcome = configureDevice(settings, rebootAfterwards, *passwords);
    if (outcome.result != ResultOk) {
        reportError(setIpFailureText(macString(mac), outcome.result));
        if (!outcome.deviceMessage.empty())
            std::cerr << "Message from device: " << escapeControls(outcome.deviceMessage) << std::endl;
        if (outcome.password) {
            reportError(outcome.password->problem);
            if (outcome.password->status == PasswordEntry::TooLong)
                return ExitUsage;
        }
        return outcome.result;
    }

    const std::string address = addressString(settings.ipAddress);
    std::cout << macString(mac) << ": IP address " << address << ", subnet mask "
              << addressString(settings.subnetMask) << ", gateway " << addressString(settings.gateway) << " set"
              << (rebootAfterwards ? "; the device restarts" : "") << "." << std::endl;
    if (options.noProbe)
        return ExitOk;
    // A probe of 0.0.0.0 would reach this host itself, not the device.
    if (settings.ipAddress == 0) {
        std::cout << "The device has no IP address now, so it is not probed." << std::endl;
        return ExitOk;
    }
    std::cout << "Waiting for the device to answer at " << address << " ..." << std::endl;
    if (deviceAnswersAfterChange(settings.ipAddress))
        std::cout << "The device answers at http://" << address << std::endl;
    else
        std::cout << NotResponding << std::endl;
    return ExitOk;
}

} // namespace quillmere::cli
