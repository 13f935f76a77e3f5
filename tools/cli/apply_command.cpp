/*
 * Registers the apply subcommand and carries it out. runApply loads the plan, makes one discovery
 * and checks the plan against the devices that answered; dryRun then describes what each line
 * would do, or realRun hands the lines one by one to carryOutLine. Both collect a DeviceOutcome
 * per line, shown as text while they go or as one JSON array at the end, and finish with the
 * status of the first line that did not succeed. The plan, the record and the passwords are dealt
 * with before the discovery, so trouble with them ends the command early.
 */
#include <algorithm>
#include <iostream>
#include <map>

#include "platform/ipv4.h"
#include "presentation/device_json.h"
#include "presentation/device_text.h"
#include "tools/cli/commands.h"
#include "tools/cli/configure_device.h"
#include "tools/cli/device_lookup.h"
#include "tools/cli/engine_session.h"
#include "tools/cli/exit_codes.h"
#include "tools/cli/file_text.h"
#include "tools/cli/messages.h"
#include "tools/cli/nothing_found.h"
#include "tools/cli/outcome.h"
#include "tools/cli/plan.h"
#include "tools/cli/plan_check.h"
#include "tools/cli/plan_run.h"
#include "tools/cli/progress.h"
#include "tools/cli/record_file.h"

namespace quillmere::cli {

namespace {

// The status of the first line that did not succeed; 0 when every line did.
int runStatus(const std::vector<DeviceOutcome>& outcomes)
{
    // Plan order decides, not how bad a status is: lines ending with 0, 5 and 2 give 5.
    for (const DeviceOutcome& outcome : outcomes)
        if (outcome.exitStatus != ExitOk)
            return outcome.exitStatus;
    return ExitOk;
}

// "skipped", "not found", "refused" ...: how the summary counts lines that were not done.
std::string summaryWord(int exitStatus)
{
    // ExitUsage stands for a skipped line here, so it gets its own word instead of the one from
    // resultName.
    if (exitStatus == ExitUsage)
        return "skipped";
    std::string word = resultName(exitStatus);
    // The summary is a sentence, so a hyphenated result name is written with spaces.
    std::replace(word.begin(), word.end(), '-', ' ');
    return word;
}

void printJson(const std::vector<DeviceOutcome>& outcomes)
{
    // Made an array explicitly: a default JSON value is null and would stay null when there are no
    // outcomes.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const DeviceOutcome& outcome : outcomes)
        list.push_back(outcomeJson(outcome));
    std::cout << jsonText(list) << std::flush;
}

// Works only from the devices already discovered and the problems already collected. The exit
// status is settled line by line, so a dry run fails for lines that are not found or would be
// skipped, even though nothing was attempted.
int dryRun(const std::string& path, const std::vector<PlanLine>& plan, const std::vector<DeviceRecord>& devices,
           const std::vector<PlanProblem>& problems, bool json)
{
    std::vector<DeviceOutcome> outcomes;
    std::size_t unchanged = 0;
    for (const PlanLine& line : plan) {
        const std::string planned = settingsText(settingsOf(settingsOf(line)));
        DeviceOutcome outcome;
        outcome.line = line.line;
        outcome.mac = macText(line.mac);
        outcome.address = platform::dottedQuadFromNetworkOrder(line.ipAddress);
        // Starts as the ordinary case; the unchanged branch below replaces it, and the problems
        // loop appends to whichever text stands by then.
        outcome.message = "would get " + planned;
        std::string text = "line " + std::to_string(line.line) + ": " + outcome.mac;
        const DeviceRecord* device = findDevice(devices, line.mac);
        if (device) {
            const std::string name = escapeControls(decodeDeviceField(device->name, TextFieldSize));
            text += " (" + (name.empty() ? "" : name + ", ") + "now "
                    + platform::dottedQuadFromNetworkOrder(device->ipAddress) + ")";
            // A line counts as unchanged only when it has no problem at all; even a mere warning
            // keeps it among those to change.
            if (isUnchanged(line, *device) && problemsOf(problems, line.line).empty()) {
                ++unchanged;
                outcome.result = words::Unchanged;
                outcome.message = "unchanged, at " + planned + " already";
                text += " is at " + planned + " already: unchanged";
            } else {
                text += " would get " + planned + (device->ipAddress != 0 ? ", then restart" : "");
            }
        } else {
            text += " would get " + planned;
            outcome.exitStatus = ExitNotFound;
        }
        // Comes after the device lookup on purpose: a problem that skips the line replaces
        // ExitNotFound with ExitUsage, while a mere warning leaves the status as it was.
        for (const PlanProblem* problem : problemsOf(problems, line.line)) {
            text += "\n  warning: " + planPlace(path, line.line) + ": " + problem->message
                    + (problem->skipsLine() ? "; this line would be skipped" : "");
            outcome.message += "; " + problem->message;
            if (problem->skipsLine())
                outcome.exitStatus = ExitUsage;
        }
        if (!json)
            std::cout << text << "\n";
        outcomes.push_back(std::move(outcome));
    }
    // "To change" is simply every line not counted as unchanged, including those not found or
    // skipped: 5 lines with 2 unchanged and 1 not found give "3 to change, 2 unchanged".
    if (json)
        printJson(outcomes);
    else
        std::cout << "Dry run: " << plan.size() << " line" << (plan.size() == 1 ? "" : "s") << " ("
                  << plan.size() - unchanged << " to change, " << unchanged << " unchanged), " << problems.size()
                  << " problem" << (problems.size() == 1 ? "" : "s") << "; nothing was sent." << std::endl;
    return runStatus(outcomes);
}

// Carries out the lines strictly in plan order, one after the other. `record` may be null, and
// then nothing is recorded; the other arguments are those dryRun works from, plus the options and
// passwords the changes need.
int realRun(const std::string& path, const std::vector<PlanLine>& plan, const std::vector<DeviceRecord>& devices,
            const std::vector<PlanProblem>& problems, const ApplyOptions& options, PasswordKeeper& passwords,
            RecordFile* record)
{
    // Problems of every kind but NotFound are printed up front, before the first device is
    // touched.
    for (const PlanProblem& problem : problems)
        if (problem.kind != PlanProblem::NotFound)
            reportError("warning: " + planPlace(path, problem.line) + ": " + problem.message);

    // One PlanRun serves the whole loop, so each line works with the same passwords and the same
    // address book, which starts out from the discovered devices.
    PlanRun run{options, passwords, AddressBook(devices)};
    std::vector<DeviceOutcome> outcomes;
    std::map<std::string, int> tally; // outcome -> lines, for the summary
    std::size_t succeeded = 0;
    std::size_t unchanged = 0;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const PlanLine& line = plan[i];
        const std::string mac = macText(line.mac);
        // The heading carries the line's own number, as the warnings do, while the progress text
        // counts positions in the plan. The two may differ when the plan has a header, blank lines
        // or comments.
        const std::string heading = "line " + std::to_string(line.line) + ": " + mac + " -> "
                                    + platform::dottedQuadFromNetworkOrder(line.ipAddress) + ": ";
        const std::string progress =
            "line " + std::to_string(i + 1) + " of " + std::to_string(plan.size()) + ": " + mac;
        const LineResult result =
            carryOutLine(line, findDevice(devices, line.mac), reasonToSkip(problems, line.line), run, progress);
        // Has to come before the outcome is printed, or the text would land on a terminal line
        // that still shows progress.
        clearProgress();
        DeviceOutcome outcome = outcomeOf(result);
        if (!options.output.json)
            std::cout << heading << outcome.message << std::endl;
        const bool done = outcome.exitStatus == ExitOk;
        succeeded += done ? 1 : 0;
        unchanged += result.record.result == words::Unchanged ? 1 : 0;
        if (!done)
            ++tally[summaryWord(outcome.exitStatus)];
        // Moved only now, because the printed text, the count and the tally above still read the
        // outcome; the record below is written from `result`, which is untouched.
        outcomes.push_back(std::move(outcome));
        // Each line is recorded as soon as it is done. When that fails, the line itself has
        // already been carried out, but the rest of the plan is not, and the function returns
        // before the JSON array or the summary is printed.
        if (std::string problem; record && !record->write(result.record, problem)) {
            reportError("cannot write the record " + record->path() + ": " + problem + "; the run stops after line "
                        + std::to_string(line.line));
            return ExitOutputFailed;
        }
    }
    if (options.output.json) {
        printJson(outcomes);
    } else {
        // Lines that failed are counted by word, and the map lists the words alphabetically. Five
        // lines with one unchanged and two skipped give "Summary: 3 of 5 lines done (1 unchanged),
        // 2 skipped."
        std::cout << "Summary: " << succeeded << " of " << plan.size() << " lines done";
        if (unchanged > 0)
            std::cout << " (" << unchanged << " unchanged)";
        for (const auto& [what, count] : tally)
            std::cout << ", " << count << " " << what;
        std::cout << "." << std::endl;
    }
    return runStatus(outcomes);
}

} // namespace

// CLI11 keeps references to the fields of `options` and fills them while parsing, so the object
// must stay alive and in place until then.
CLI::App* addApplyCommand(CLI::App& app, ApplyOptions& options)
{
    CLI::App* command = app.add_subcommand("apply", "Give many devices their addresses from a plan");
    // The exit statuses appear here as plain text; when a code or the rule behind it changes, this
    // text has to be changed with it.
    command->footer("The plan is CSV with one line MAC,ADDRESS,MASK,GATEWAY per device (or with ';' between the "
                    "fields), and an optional fifth field PROBE, yes or no, to check the device's page afterwards; "
                    "fields may be quoted, and a header line, blank lines and lines starting with # are "
                    "allowed. PLAN - reads it from standard input. One discovery first, then device by device as "
                    "set-ip does, with one line of outcome each and a summary. A device already at its planned "
                    "settings is left alone (unchanged), so a plan can be run again until every line is done. "
                    "Every change is confirmed by finding the device by its MAC at its new settings. A password "
                    "entered once is used for the rest of the run. A plan with settings that would leave a "
                    "device unreachable is refused whole; lines that repeat a MAC or an address, take an address "
                    "another device or host still uses at that point, or have a gateway outside their subnet are "
                    "skipped (the last two are sent with --force).\n"
                    "Exit status: 0 every line succeeded; otherwise the status of the first line that did not "
                    "(2 skipped, 5 not found, 7 page not answering, 8 not at its new settings afterwards, ... as "
                    "set-ip), also with --dry-run; 2 the plan does not parse (nothing is sent); 9 the record "
                    "could not be written.\n"
                    "Example: quillmere-cli apply --dry-run site.csv");
    addRequiredArgument(*command, "PLAN", options.planPath, "The plan, a CSV file; - for standard input");
    addApplyOptions(*command, options);
    command->add_flag("--dry-run", options.dryRun,
                      "Show what would be sent and what is unchanged, and warn about problems (devices not found, "
                      "repeated MACs or addresses, addresses already in use, gateways outside the subnet) without "
                      "sending anything but the discovery");
    addJsonOption(*command, options.output,
                  "Print one JSON array with an object per plan line: line, mac, address, result, exitStatus, "
                  "message and deviceMessage");
    addQuietOption(*command, options.output);
    addConfigurationOptions(*command, options.network);
    addConfirmLimitOption(*command, options.network);
    return command;
}

// Returns ExitUsage when the plan, the record or the passwords cannot be had, ExitNetwork when the
// discovery fails, and otherwise what dryRun or realRun returns.
int runApply(const ApplyOptions& options)
{
    // Comes first because it decides whether progress may be shown during everything that follows.
    startOutput(options.output);
    const std::string& path = options.planPath;
    const auto plan = loadPlan(path, options.network);
    if (!plan)
        return ExitUsage;
    std::unique_ptr<RecordFile> record;
    // A dry run has no outcome to record, so it leaves the record file alone. A real run opens it
    // before the discovery, so an unusable path is known while no device has been touched.
    if (!options.recordPath.empty() && !options.dryRun) {
        std::string problem;
        record = RecordFile::open(options.recordPath, problem);
        if (!record) {
            reportError("cannot open the record " + options.recordPath + ": " + problem + "; nothing was sent");
            return ExitUsage;
        }
    }
    auto passwords = PasswordKeeper::fromOptions(options.network);
    if (!passwords)
        return ExitUsage;
    // No value means the discovery itself failed. An empty list is a valid result and goes on, so
    // that each line still gets its outcome.
    const auto devices = discoverOnce(options.network);
    if (!devices)
        return ExitNetwork;
    // Both checks feed one list, those of checkPlan first, so dryRun and realRun need not know
    // which check found a problem.
    std::vector<PlanProblem> problems = checkPlan(*plan, *devices, options.force);
    for (PlanProblem& problem : hostProblems(*plan, *devices, options.force))
        problems.push_back(std::move(problem));
    const int status = options.dryRun ? dryRun(path, *plan, *devices, problems, options.output.json)
                                      : realRun(path, *plan, *devices, problems, options, *passwords, record.get());
    // Explained after the outcomes, and without changing the status already settled.
    if (devices->empty())
        explainNothingFound(options.network);
    return status;
}

} // namespace quillmere::cli
