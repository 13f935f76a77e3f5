/*
 * Adds the "open" subcommand and runs it. A MAC target goes through one discovery, which yields
 * the address and a route, while an address target is used as typed. Both paths then meet at the
 * check that the device answers, and only after that is the page printed or handed to the browser.
 * The validator rejects bad targets during parsing, so runOpen can take whatever is not a MAC as
 * an address.
 */
#include <iostream>

#include "discovery/device_page.h"
#include "discovery/exchange_route.h"
#include "platform/ipv4.h"
#include "presentation/change_steps.h"
#include "tools/cli/browser.h"
#include "tools/cli/commands.h"
#include "tools/cli/configure_device.h"
#include "tools/cli/device_lookup.h"
#include "tools/cli/engine_session.h"
#include "tools/cli/exit_codes.h"
#include "tools/cli/input_parsing.h"
#include "tools/cli/messages.h"
#include "tools/cli/nothing_found.h"

namespace quillmere::cli {

namespace {

CLI::Validator targetValidator()
{
    // CLI11 takes an empty string as acceptance and any other text as the error to show.
    return CLI::Validator(
        [](std::string& text) {
            // Both parsers' errors are kept, because the columns they stopped at help decide which
            // one to report.
            InputError macError, addressError;
            if (parseMac(text, &macError))
                return std::string();
            if (platform::networkOrderFromDottedQuad(text, &addressError))
                return notADeviceAddress(text);
            // Name the reading the user most likely meant.
            const bool looksLikeMac = text.find_first_of(":-") != std::string::npos
                                      || (text.find('.') == std::string::npos && macError.column > addressError.column);
            return looksLikeMac ? describeInputError("MAC", text, macError)
                                : describeInputError("address", text, addressError);
        },
        "", "MAC or IPv4 address");
}

} // namespace

// The options are bound by reference, so `options` must outlive the parsing of `app`.
CLI::App* addOpenCommand(CLI::App& app, OpenOptions& options)
{
    CLI::App* command = app.add_subcommand("open", "Open a device's web page in the default browser");
    command->footer("Given a MAC, one discovery finds the device's address first. The page is opened once the "
                    "device answers on port 80.\n"
                    "Exit status: 0 opened (or printed), 1 the device does not answer or has no address yet, "
                    "5 no device has that MAC.\n"
                    "Example: quillmere-cli open 00:0A:1B:FF:80:7F");
    addRequiredArgument(*command, "TARGET", options.target, "The device's MAC address or IPv4 address")
        ->check(targetValidator());
    command->add_flag("--print", options.print, "Only print the page's address instead of starting the browser");
    addQuietOption(*command, options.output);
    addAdapterOption(*command, options.network);
    addQuietWaitOption(*command, options.network);
    addMaxWaitOption(*command, options.network);
    addProbeLimitOption(*command, options.network);
    return command;
}

int runOpen(const OpenOptions& options)
{
    startOutput(options.output);
    InputError error;
    std::uint32_t address = 0;
    // Stays 0 for a typed address, as only a discovery gives a route.
    std::uint32_t route = 0;
    if (const auto mac = parseMac(options.target, &error)) {
        // No value means that the discovery itself failed; an empty list is a discovery that
        // worked and goes on to "not found".
        const auto devices = discoverOnce(options.network, *mac);
        if (!devices)
            return ExitNetwork;
        const DeviceRecord* device = findDevice(*devices, *mac);
        if (!device) {
            reportError(notFoundText(*mac, *devices));
            adviseNotFound(*devices, options.network);
            return ExitNotFound;
        }
        if (device->ipAddress == 0) {
            reportError(macText(*mac) + " has no IP address yet; give it one first: " + ProgramName + " set-ip "
                        + macText(*mac) + " ADDRESS MASK GATEWAY");
            return ExitNoReply;
        }
        address = device->ipAddress;
        route = routeToDevice(*mac);
    } else {
        // The other branch hands these options to discoverOnce; without a discovery they have to
        // be applied here, before the device is contacted.
        useNetworkOptions(options.network);
        address = addressFrom(options.target);
    }

    const std::string url = devicePageUrl(address);
    // Checked before --print is looked at, so a printed address also belongs to a device that
    // answered.
    if (!deviceAnswers(address, "", route)) {
        reportError(notRespondingText(address));
        return ExitNoReply;
    }
    if (options.print) {
        std::cout << url << std::endl;
        return ExitOk;
    }
    std::string problem;
    if (!openInBrowser(url, problem)) {
        reportError("a browser could not be started (" + problem + "); open " + url + " yourself");
        return ExitNoReply;
    }
    return ExitOk;
}

} // namespace quillmere::cli
