#include <algorithm>
#include <iostream>
#include <map>

#include "discovery/device_json.h"
#include "discovery/device_text.h"
#include "platform/ipv4.h"
#include "tools/cli/commands.h"
#include "tools/cli/configure_device.h"
#include "tools/cli/device_view.h"
#include "tools/cli/engine_session.h"
#include "tools/cli/exit_codes.h"
#include "tools/cli/file_text.h"
#include "tools/cli/messages.h"
#include "tools/cli/outcome.h"
#include "tools/cli/plan.h"
#include "tools/cli/plan_check.h"
#include "tools/cli/progress.h"

namespace quillmere::cli {

namespace {

std::string settingsText(const PlanLine& line)
{
    return platform::dottedQuadFromNetworkOrder(line.ipAddress) + " mask " +
           platform::dottedQuadFromNetworkOrder(line.subnetMask) + " gateway " +
           platform::dottedQuadFromNetworkOrder(line.gateway);
}

std::vector<const PlanProblem*> problemsOf(const std::vector<PlanProblem>& problems, int line)
{
    std::vector<const PlanProblem*> found;
    for (const PlanProblem& problem : problems)
        if (problem.line == line)
            found.push_back(&problem);
    return found;
}

// "standard input" or the path, for messages.
std::string planName(const std::string& path)
{
    return path == "-" ? "standard input" : path;
}

// A line's place in messages: "plan.csv:4", "-:4" for standard input.
std::string where(const std::string& path, int line)
{
    return path + ":" + std::to_string(line);
}

// The status of the first line that did not succeed; 0 when every line did.
int runStatus(const std::vector<DeviceOutcome>& outcomes)
{
    for (const DeviceOutcome& outcome : outcomes)
        if (outcome.exitStatus != ExitOk)
            return outcome.exitStatus;
    return ExitOk;
}

// "skipped", "not found", "refused" ...: how the summary counts lines that were not done.
std::string summaryWord(int exitStatus)
{
    if (exitStatus == ExitUsage)
        return "skipped";
    std::string word = resultName(exitStatus);
    std::replace(word.begin(), word.end(), '-', ' ');
    return word;
}

void printJson(const std::vector<DeviceOutcome>& outcomes)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const DeviceOutcome& outcome : outcomes)
        list.push_back(outcomeJson(outcome));
    std::cout << jsonText(list) << std::flush;
}

int dryRun(const std::string& path, const std::vector<PlanLine>& plan, const std::vector<DeviceRecord>& devices,
           const std::vector<PlanProblem>& problems, bool json)
{
    std::vector<DeviceOutcome> outcomes;
    for (const PlanLine& line : plan) {
        DeviceOutcome outcome{line.line, macText(line.mac), platform::dottedQuadFromNetworkOrder(line.ipAddress),
                              ExitOk, "", ""};
        std::string text = "line " + std::to_string(line.line) + ": " + outcome.mac;
        const DeviceRecord* device = findDevice(devices, line.mac);
        if (device) {
            const std::string name = escapeControls(decodeDeviceField(device->name, TextFieldSize));
            text += " (" + (name.empty() ? "" : name + ", ") + "now " +
                    platform::dottedQuadFromNetworkOrder(device->ipAddress) +
                    ") would get " + settingsText(line) + (device->ipAddress != 0 ? ", then restart" : "");
        } else {
            text += " would get " + settingsText(line);
            outcome.exitStatus = ExitNotFound;
        }
        outcome.message = "would get " + settingsText(line);
        for (const PlanProblem* problem : problemsOf(problems, line.line)) {
            text += "\n  warning: " + where(path, line.line) + ": " + problem->message +
                    (problem->skipsLine() ? "; this line would be skipped" : "");
            outcome.message += "; " + problem->message;
            if (problem->skipsLine())
                outcome.exitStatus = ExitUsage;
        }
        if (!json)
            std::cout << text << "\n";
        outcomes.push_back(std::move(outcome));
    }
    if (json)
        printJson(outcomes);
    else
        std::cout << "Dry run: " << plan.size() << " line" << (plan.size() == 1 ? "" : "s") << ", "
                  << problems.size() << " problem" << (problems.size() == 1 ? "" : "s") << "; nothing was sent."
                  << std::endl;
    return runStatus(outcomes);
}

// Clashes between lines are fixed by the plan itself; whether another device
// still holds an address depends on how the earlier lines really went, so
// that is checked as the run goes.
const PlanProblem* staticReasonToSkip(const std::vector<PlanProblem>& problems, int line)
{
    for (const PlanProblem* problem : problemsOf(problems, line))
        if (problem->skipsLine() && problem->kind != PlanProblem::AddressInUse)
            return problem;
    return nullptr;
}

DeviceOutcome carryOut(const PlanLine& line, const std::vector<DeviceRecord>& devices,
                       const std::vector<PlanProblem>& problems, AddressBook& addresses, const ApplyOptions& options,
                       PasswordKeeper& passwords, const std::string& progressPrefix)
{
    DeviceOutcome outcome{line.line, macText(line.mac), platform::dottedQuadFromNetworkOrder(line.ipAddress), ExitOk,
                          "", ""};
    const DeviceRecord* device = findDevice(devices, line.mac);
    if (const PlanProblem* reason = staticReasonToSkip(problems, line.line)) {
        outcome.exitStatus = ExitUsage;
        outcome.message = "skipped: " + reason->message;
        return outcome;
    }
    if (!device) {
        outcome.exitStatus = ExitNotFound;
        outcome.message = "not found";
        return outcome;
    }
    const NetConfigSettings settings = settingsOf(line);
    if (const DeviceRecord* holder = addresses.holder(settings); holder && !options.force) {
        outcome.exitStatus = ExitUsage;
        outcome.message = "skipped: " + addressInUseText(line.ipAddress, *holder);
        return outcome;
    }
    showProgress(progressPrefix);
    // A probe of 0.0.0.0 would reach this host itself, not the device.
    const bool probe = !options.noProbe && line.ipAddress != 0;
    const ProbeAfterwards probing{progressPrefix + ": ", {}};
    const ConfigureOutcome configured =
        configureDevice(settings, device->ipAddress != 0, passwords, probe ? &probing : nullptr);
    if (configured.result != ResultOk) {
        const FailureReport report = failureReport(configured);
        outcome.exitStatus = report.exitStatus;
        outcome.message = report.message;
        outcome.deviceMessage = configured.deviceMessage;
        if (!configured.deviceMessage.empty())
            outcome.message += "; message from device: " + escapeControls(configured.deviceMessage);
        return outcome;
    }
    addresses.moved(line.mac, line.ipAddress);
    outcome.message = "ok";
    if (configured.answers == true) {
        outcome.message += ", the device answers";
    } else if (configured.answers == false) {
        outcome.exitStatus = ExitNotAnswering;
        outcome.message += ", but " + notRespondingText(line.ipAddress);
    }
    return outcome;
}

int realRun(const std::string& path, const std::vector<PlanLine>& plan, const std::vector<DeviceRecord>& devices,
            const std::vector<PlanProblem>& problems, const ApplyOptions& options, PasswordKeeper& passwords)
{
    for (const PlanProblem& problem : problems)
        if (problem.kind != PlanProblem::NotFound)
            reportError("warning: " + where(path, problem.line) + ": " + problem.message);

    AddressBook addresses(devices);
    std::vector<DeviceOutcome> outcomes;
    std::map<std::string, int> tally;  // outcome -> lines, for the summary
    std::size_t succeeded = 0;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const PlanLine& line = plan[i];
        const std::string mac = macText(line.mac);
        const std::string heading = "line " + std::to_string(line.line) + ": " + mac + " -> " +
                                    platform::dottedQuadFromNetworkOrder(line.ipAddress) + ": ";
        const std::string progress = "line " + std::to_string(i + 1) + " of " + std::to_string(plan.size()) + ": " + mac;
        DeviceOutcome outcome = carryOut(line, devices, problems, addresses, options, passwords, progress);
        clearProgress();
        if (!options.output.json)
            std::cout << heading << outcome.message << std::endl;
        const bool done = outcome.exitStatus == ExitOk;
        succeeded += done ? 1 : 0;
        if (!done)
            ++tally[summaryWord(outcome.exitStatus)];
        outcomes.push_back(std::move(outcome));
    }
    if (options.output.json) {
        printJson(outcomes);
    } else {
        std::cout << "Summary: " << succeeded << " of " << plan.size() << " lines done";
        for (const auto& [what, count] : tally)
            std::cout << ", " << count << " " << what;
        std::cout << "." << std::endl;
    }
    return runStatus(outcomes);
}

} // namespace

CLI::App* addApplyCommand(CLI::App& app, ApplyOptions& options)
{
    CLI::App* command = app.add_subcommand("apply", "Give many devices their addresses from a plan");
    command->footer("The plan is CSV with one line MAC,ADDRESS,MASK,GATEWAY per device (or with ';' between the "
                    "fields); fields may be quoted, and a header line, blank lines and lines starting with # are "
                    "allowed. PLAN - reads it from standard input. One discovery first, then device by device as "
                    "set-ip does, with one line of outcome each and a summary. A password entered once is used "
                    "for the rest of the run. A plan with settings that would leave a device unreachable is "
                    "refused whole; lines that repeat a MAC or an address, take an address another device still "
                    "uses at that point, or have a gateway outside their subnet are skipped (the last two are "
                    "sent with --force).\n"
                    "Exit status: 0 every line succeeded; otherwise the status of the first line that did not "
                    "(2 skipped, 5 not found, 7 not answering afterwards, ... as set-ip), also with --dry-run; "
                    "2 the plan does not parse (nothing is sent).\n"
                    "Example: quillmere-cli apply --dry-run site.csv");
    addRequiredArgument(*command, "PLAN", options.planPath, "The plan, a CSV file; - for standard input");
    command->add_flag("--dry-run", options.dryRun,
                      "Show what would be sent and warn about problems (devices not found, repeated MACs or "
                      "addresses, addresses already in use, gateways outside the subnet) without sending anything "
                      "but the discovery");
    command->add_flag("--no-probe", options.noProbe, "Do not wait for each device to answer at its new address");
    command->add_flag("--force", options.force,
                      "Also send lines whose gateway is outside their subnet or whose address another device uses");
    addJsonOption(*command, options.output,
                  "Print one JSON array with an object per plan line: line, mac, address, result, exitStatus, "
                  "message and deviceMessage");
    addQuietOption(*command, options.output);
    addConfigurationOptions(*command, options.network);
    return command;
}

int runApply(const ApplyOptions& options)
{
    startOutput(options.output);
    const std::string& path = options.planPath;
    if (path == "-" && options.network.passwordStdin) {
        reportError("the plan and the password cannot both come from standard input; give the plan as a file, or "
                    "answer the password prompt on the terminal");
        return ExitUsage;
    }
    std::string problem;
    const auto content = readFileText(path, problem, MaxPlanSize);
    if (!content) {
        reportError("cannot read the plan " + planName(path) + ": " + problem + "; nothing was sent");
        return ExitUsage;
    }
    Plan plan = parsePlan(*content);
    if (plan.errors.empty())
        plan.errors = unsafeLines(plan.lines);
    if (!plan.errors.empty()) {
        for (const PlanError& error : plan.errors)
            reportError(where(path, error.line) + (error.column ? ":" + std::to_string(error.column) : "") + ": " +
                        error.message);
        reportError("the plan has errors; nothing was sent");
        return ExitUsage;
    }
    if (plan.lines.empty()) {
        reportError("the plan " + planName(path) + " lists no devices");
        return ExitUsage;
    }
    auto passwords = PasswordKeeper::fromOptions(options.network);
    if (!passwords)
        return ExitUsage;
    const auto devices = discoverOnce(options.network);
    if (!devices)
        return ExitNetwork;
    const std::vector<PlanProblem> problems = checkPlan(plan.lines, *devices, options.force);
    return options.dryRun ? dryRun(path, plan.lines, *devices, problems, options.output.json)
                          : realRun(path, plan.lines, *devices, problems, options, *passwords);
}

} // namespace quillmere::cli
