#include <iostream>
#include <map>

#include "discovery/device_text.h"
#include "tools/cli/commands.h"
#include "tools/cli/configure_device.h"
#include "tools/cli/device_view.h"
#include "tools/cli/engine_session.h"
#include "tools/cli/exit_codes.h"
#include "tools/cli/file_text.h"
#include "tools/cli/messages.h"
#include "tools/cli/plan.h"
#include "tools/cli/plan_check.h"

namespace quillmere::cli {

namespace {

std::string settingsText(const PlanLine& line)
{
    return addressString(line.ipAddress) + " mask " + addressString(line.subnetMask) + " gateway " +
           addressString(line.gateway);
}

std::vector<const PlanProblem*> problemsOf(const std::vector<PlanProblem>& problems, int line)
{
    std::vector<const PlanProblem*> found;
    for (const PlanProblem& problem : problems)
        if (problem.line == line)
            found.push_back(&problem);
    return found;
}

int dryRun(const std::string& path, const std::vector<PlanLine>& plan, const std::vector<DeviceRecord>& devices,
           const std::vector<PlanProblem>& problems)
{
    for (const PlanLine& line : plan) {
        std::cout << "line " << line.line << ": " << macString(line.mac);
        if (const DeviceRecord* device = findDevice(devices, line.mac)) {
            const std::string name = escapeControls(decodeDeviceField(device->name, TextFieldSize));
            std::cout << " (" << (name.empty() ? "" : name + ", ") << "now " << addressString(device->ipAddress)
                      << ") would get " << settingsText(line) << (device->ipAddress != 0 ? ", then restart" : "");
        } else {
            std::cout << " would get " << settingsText(line);
        }
        std::cout << "\n";
        for (const PlanProblem* problem : problemsOf(problems, line.line))
            std::cout << "  warning: " << path << ":" << line.line << ": " << problem->message
                      << (problem->skipsLine() ? "; this line would be skipped" : "") << "\n";
    }
    std::cout << "Dry run: " << plan.size() << " line" << (plan.size() == 1 ? "" : "s") << ", " << problems.size()
              << " problem" << (problems.size() == 1 ? "" : "s") << "; nothing was sent." << std::endl;
    return problems.empty() ? ExitOk : ExitFailed;
}

// Clashes between lines are fixed by the plan itself; whether another device
// still holds an address depends on how the earlier lines really went, so
// that is checked as the run goes.
const PlanProblem* clashWithOtherLines(const std::vector<PlanProblem>& problems, int line)
{
    for (const PlanProblem* problem : problemsOf(problems, line))
        if (problem->kind == PlanProblem::DuplicateMac || problem->kind == PlanProblem::DuplicateAddress)
            return problem;
    return nullptr;
}

int realRun(const std::string& path, const std::vector<PlanLine>& plan, const std::vector<DeviceRecord>& devices,
            const std::vector<PlanProblem>& problems, const ApplyOptions& options, PasswordKeeper& passwords)
{
    for (const PlanProblem& problem : problems)
        if (problem.kind != PlanProblem::NotFound)
            std::cerr << "warning: " << path << ":" << problem.line << ": " << problem.message << std::endl;

    AddressBook addresses(devices);
    std::map<std::string, int> tally;  // outcome -> lines, for the summary
    std::size_t succeeded = 0;
    for (const PlanLine& line : plan) {
        std::cout << "line " << line.line << ": " << macString(line.mac) << " -> " << addressString(line.ipAddress)
                  << ": " << std::flush;
        const DeviceRecord* device = findDevice(devices, line.mac);
        if (const PlanProblem* clash = clashWithOtherLines(problems, line.line)) {
            std::cout << "skipped: " << clash->message << std::endl;
            ++tally["skipped"];
            continue;
        }
        if (!device) {
            std::cout << "not found" << std::endl;
            ++tally["not found"];
            continue;
        }
        if (const DeviceRecord* holder = addresses.holder(line.ipAddress, line.mac)) {
            std::cout << "skipped: " << addressInUseText(line.ipAddress, *holder) << std::endl;
            ++tally["skipped"];
            continue;
        }
        const NetConfigSettings settings{line.ipAddress, line.subnetMask, line.gateway, line.mac};
        const ConfigureOutcome outcome = configureDevice(settings, device->ipAddress != 0, passwords);
        ++tally[resultText(outcome.result)];
        if (outcome.result != ResultOk) {
            std::cout << failureText(outcome.result);
            if (!outcome.deviceMessage.empty())
                std::cout << "; message from device: " << escapeControls(outcome.deviceMessage);
            if (outcome.password)
                std::cout << "; " << outcome.password->problem;
            std::cout << std::endl;
            continue;
        }
        ++succeeded;
        addresses.moved(line.mac, line.ipAddress);
        std::cout << "ok";
        // A probe of 0.0.0.0 would reach this host itself, not the device.
        if (!options.noProbe && line.ipAddress != 0)
            std::cout << (deviceAnswersAfterChange(line.ipAddress) ? ", the device answers"
                                                                    : ", but the device is not responding");
        std::cout << std::endl;
    }

    std::cout << "Summary: " << succeeded << " of " << plan.size() << " lines done";
    for (const auto& [outcome, count] : tally)
        if (outcome != resultText(ResultOk))
            std::cout << ", " << count << " " << outcome;
    std::cout << "." << std::endl;
    return succeeded == plan.size() ? ExitOk : ExitFailed;
}

} // namespace

CLI::App* addApplyCommand(CLI::App& app, ApplyOptions& options)
{
    CLI::App* command = app.add_subcommand("apply", "Give many devices their addresses from a plan");
    command->footer("The plan has one line MAC,ADDRESS,MASK,GATEWAY per device; a header line, blank lines and "
                    "lines starting with # are allowed. One discovery first, then device by device as set-ip "
                    "does, with one line of outcome each and a summary. A password entered once is used for the "
                    "rest of the run. Lines that repeat a MAC or an address, or take an address another device "
                    "still uses at that point, are skipped.\n"
                    "Exit status: 0 every line succeeded, 1 some did not (or, with --dry-run, a problem was "
                    "found), 2 the plan does not parse (nothing is sent).\n"
                    "Example: quillmere-cli apply --dry-run site.csv");
    addRequiredArgument(*command, "PLAN", options.planPath, "The plan, a CSV file");
    command->add_flag("--dry-run", options.dryRun,
                      "Show what would be sent and warn about problems (devices not found, repeated MACs or "
                      "addresses, addresses already in use, gateways outside the subnet) without sending anything "
                      "but the discovery; exit status 1 when there is a problem");
    command->add_flag("--no-probe", options.noProbe, "Do not wait for each device to answer at its new address");
    addConfigurationOptions(*command, options.network);
    return command;
}

int runApply(const ApplyOptions& options)
{
    std::string problem;
    const auto content = readFileText(options.planPath, problem);
    if (!content) {
        reportError("cannot read the plan " + options.planPath + ": " + problem);
        return ExitUsage;
    }
    const Plan plan = parsePlan(*content);
    if (!plan.errors.empty()) {
        for (const PlanError& error : plan.errors)
            std::cerr << options.planPath << ":" << error.line << ":" << error.column << ": " << error.message
                      << std::endl;
        reportError("the plan does not parse; nothing was sent");
        return ExitUsage;
    }
    if (plan.lines.empty()) {
        reportError("the plan " + options.planPath + " lists no devices");
        return ExitUsage;
    }
    auto passwords = PasswordKeeper::fromOptions(options.network);
    if (!passwords)
        return ExitUsage;
    const auto devices = discoverOnce(options.network);
    if (!devices)
        return ExitNetworkSetUp;
    const std::vector<PlanProblem> problems = checkPlan(plan.lines, *devices);
    return options.dryRun ? dryRun(options.planPath, plan.lines, *devices, problems)
                          : realRun(options.planPath, plan.lines, *devices, problems, options, *passwords);
}

} // namespace quillmere::cli
