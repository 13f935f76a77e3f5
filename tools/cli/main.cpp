/*
 * Runs the command line: one array of commands feeds the parser's set-up, the error messages and
 * the dispatch. Before parsing, main itself rejects a missing command, an unknown first word and a
 * password given as an argument, each with a usage status. The parser then fills the chosen
 * command's options, and that command's return value becomes the exit status.
 */
#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>
#include <span>
#include <string>

#include <CLI/CLI.hpp>

#include "platform/out_of_memory.h"
#include "platform/output_check.h"
#include "quillmere_version.h"
#include "tools/cli/commands.h"
#include "tools/cli/exit_codes.h"
#include "tools/cli/messages.h"
#include "tools/cli/terminal.h"

using namespace quillmere::cli;

namespace {

// "see quillmere-cli set-ip --help" for the command the user was typing.
std::string helpHint(const CLI::App& app)
{
    // Holds the subcommands parsed so far, so it is empty before app.parse and the hint then names
    // the program alone. After a failure inside a command, the hint names that command.
    const auto typed = app.get_subcommands();
    const std::string command = typed.empty() ? std::string() : " " + typed.front()->get_name();
    return std::string(" (see ") + ProgramName + command + " --help)";
}

// A command: its subcommand in the parser, and what runs it with the options
// the parser filled in.
struct Command {
    CLI::App* parser = nullptr;
    std::function<int()> run;
};

// `add` ties the parser to the options by reference, so they live on the heap and the `run`
// closure shares their ownership: they keep their address after this function returns. Both
// function pointers must name the same Options type, or the call does not compile.
template <typename Options>
Command command(CLI::App& app, CLI::App* (*add)(CLI::App&, Options&), int (*run)(const Options&))
{
    auto options = std::make_shared<Options>();
    return {add(app, *options), [options, run] { return run(*options); }};
}

// "discover, set-ip, ... and open", with `last` before the last name.
std::string commandNames(std::span<const Command> commands, const std::string& last)
{
    std::string names;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        // No comma stands before the last name: three names with "or" give "a, b or c".
        if (i > 0)
            names += i + 1 == commands.size() ? " " + last + " " : ", ";
        names += commands[i].parser->get_name();
    }
    return names;
}

} // namespace

int main(int argc, char** argv)
{
    // Both are installed before the parser is built, so that its set-up is covered as well.
    quillmere::platform::checkOutputAtExit(ProgramName, ExitOutputFailed);
    quillmere::platform::endOnOutOfMemory(ProgramName, ExitOutOfMemory);
    prepareTerminal();
    CLI::App app("Finds Tarq network devices on the local network, gives them their first IPv4 address, subnet "
                 "mask and gateway, and opens their web page. Devices are looked up with the same discovery as "
                 "the desktop program's: one request, then replies until one second of quiet.",
                 ProgramName);
    const std::string version = std::string(ProgramName) + " " + quillmere::ProgramVersion;
    app.set_version_flag("--version", version);
    // Exactly one command per run, which the dispatch at the end relies on.
    app.require_subcommand(1);

    // Every command, once: the help (which the completion reads), the
    // messages and the dispatch all come from this list, in this order.
    const Command commands[] = {
        command(app, addDiscoverCommand, runDiscover), command(app, addSetIpCommand, runSetIp),
        command(app, addRebootCommand, runReboot),     command(app, addApplyCommand, runApply),
        command(app, addWatchCommand, runWatch),       command(app, addProbeCommand, runProbe),
        command(app, addOpenCommand, runOpen),
    };
    for (const Command& each : commands)
        each.parser->set_version_flag("--version", version);
    // After the commands, which would otherwise inherit it.
    app.footer(
        "Exit status: 0 done, 1 no reply or not reachable, 2 wrong arguments or bad input (nothing was "
        "sent), 3 bad reply, 4 refused, 5 no such device, 6 network failure, 7 done but the device does "
        "not answer on port 80 afterwards, 8 set but the device does not answer the discovery at its new settings, "
        "9 the output or the record could not be written, 10 out of memory, 11 set but the device did not "
        "confirm its restart, 12 not known whether the device took the settings. Run '"
        + std::string(ProgramName) + " COMMAND --help' for a command's options.");

    if (argc < 2) {
        reportError("a command is required: " + commandNames(commands, "or") + helpHint(app));
        return ExitUsage;
    }
    const std::string first = argv[1];
    const bool known = std::any_of(std::begin(commands), std::end(commands),
                                   [&](const Command& each) { return each.parser->check_name(first); });
    // A first argument starting with "-" goes on to the parser, so that --help and --version work
    // without a command.
    if (!first.starts_with("-") && !known) {
        reportError("unknown command \"" + first + "\"; the commands are " + commandNames(commands, "and")
                    + helpHint(app));
        return ExitUsage;
    }
    // Said plainly, since a script's author would otherwise look for the option's spelling.
    for (int i = 2; i < argc; ++i) {
        // Every argument after the first is checked, whatever the command, and before the parser
        // sees it. --password-stdin passes, being neither equal to --password nor starting with
        // "--password=". The message does not repeat the argument, which may hold the password.
        const std::string argument = argv[i];
        if (argument == "--password" || argument.starts_with("--password=")) {
            reportError("a password is never taken from the command line, where others on this machine can read "
                        "it; answer the prompt, or give it on standard input with --password-stdin");
            return ExitUsage;
        }
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // The parser reports help and version requests as exceptions too, with a success code;
        // app.exit prints their text and returns 0. Real parse errors all end in ExitUsage instead
        // of the library's own codes, which would clash with the statuses scripts rely on.
        if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success))
            return app.exit(error); // --help, --version
        reportError(error.what() + helpHint(app));
        return ExitUsage;
    }

    // A successful parse has marked one command as parsed, so the return after the loop is only a
    // fallback.
    for (const Command& each : commands) {
        if (each.parser->parsed())
            return each.run();
    }
    return ExitUsage;
}
