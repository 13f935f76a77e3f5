/*
 * Takes a plan from its file to one result per line. loadPlan accepts or refuses the plan as a
 * whole, hostProblems asks the network about the planned addresses, and carryOutLine configures
 * one device and confirms the change. The lines share a PlanRun with the options, the passwords
 * and the address book. They must run one after another in plan order, because a device seen at a
 * new address frees its old one for the lines after it. outcomeOf turns a result into what is
 * reported.
 */
#include "tools/cli/plan_run.h"

#include <algorithm>
#include <thread>

#include "discovery/host_at_address.h"
#include "platform/ipv4.h"
#include "protocol/mac_address.h"
#include "tools/cli/device_lookup.h"
#include "tools/cli/engine_session.h"
#include "tools/cli/exit_codes.h"
#include "tools/cli/file_text.h"
#include "tools/cli/messages.h"
#include "tools/cli/progress.h"
#include "tools/cli/rule_text.h"

namespace quillmere::cli {

namespace {

// Sets the exit status and the record's ending together, so that they agree, and returns `result`
// so that a caller can end in one statement.
LineResult& ended(LineResult& result, int exitStatus, std::string word, std::string message)
{
    result.exitStatus = exitStatus;
    endRecord(result.record, std::move(word), std::move(message));
    return result;
}

bool wantsProbe(const PlanLine& line, const ApplyOptions& options)
{
    // A probe of 0.0.0.0 would reach this host itself, not the device.
    if (options.noProbe || line.ipAddress == 0)
        return false;
    return options.probe || line.probe.value_or(false);
}

} // namespace

void addApplyOptions(CLI::App& command, ApplyOptions& options)
{
    auto* probe = command.add_flag("--probe", options.probe,
                                   "Also check that each device's page answers at its new address (a plan line's "
                                   "fifth field, yes or no, asks it for one line)");
    auto* noProbe = command.add_flag("--no-probe", options.noProbe, "Check no device's page, whatever the plan says");
    // CLI11 refuses the two flags together while parsing.
    probe->excludes(noProbe);
    command.add_flag("--force", options.force,
                     "Also send lines whose gateway is outside their subnet or whose address another device or host "
                     "uses");
    command
        .add_option("--record", options.recordPath,
                    "Append one JSON line per plan line and device to FILE: time, MAC, the settings before, "
                    "planned and afterwards, each step's result and the device's words")
        ->type_name("FILE");
}

namespace {

// "standard input" or the path, for messages.
std::string planName(const std::string& path)
{
    return path == "-" ? "standard input" : path;
}

} // namespace

std::string planPlace(const std::string& path, int line)
{
    return path + ":" + std::to_string(line);
}

// Every failure is reported here before the empty return, so the caller has nothing left to
// explain.
std::optional<std::vector<PlanLine>> loadPlan(const std::string& path, const NetworkOptions& network)
{
    // Tested before anything is read, since one stream cannot serve both.
    if (path == "-" && network.passwordStdin) {
        reportError("the plan and the password cannot both come from standard input; give the plan as a file, or "
                    "answer the password prompt on the terminal");
        return std::nullopt;
    }
    std::string problem;
    const auto content = readFileText(path, problem, MaxPlanSize);
    if (!content) {
        reportError("cannot read the plan " + planName(path) + ": " + problem + "; nothing was sent");
        return std::nullopt;
    }
    Plan plan = parsePlan(*content);
    // The address rules are applied only once every line has parsed, so a plan with syntax errors
    // shows those alone at first.
    if (plan.errors.empty())
        plan.errors = unsafeLines(plan.lines);
    if (!plan.errors.empty()) {
        for (const PlanError& error : plan.errors)
            reportError(planPlace(path, error.line) + (error.column ? ":" + std::to_string(error.column) : "") + ": "
                        + error.message);
        reportError("the plan has errors; nothing was sent");
        return std::nullopt;
    }
    // A plan of nothing but a header, comments or blank lines parses without errors and is stopped
    // here.
    if (plan.lines.empty()) {
        reportError("the plan " + planName(path) + " lists no devices");
        return std::nullopt;
    }
    // The lines are a member of a local, which would be copied without the explicit move.
    return std::move(plan.lines);
}

std::vector<const PlanProblem*> problemsOf(const std::vector<PlanProblem>& problems, int line)
{
    // The pointers lead into `problems`, which must outlive them and must not grow meanwhile.
    std::vector<const PlanProblem*> found;
    for (const PlanProblem& problem : problems)
        if (problem.line == line)
            found.push_back(&problem);
    return found;
}

const PlanProblem* reasonToSkip(const std::vector<PlanProblem>& problems, int line)
{
    // AddressInUse is left out because checkPlan assumed that earlier lines succeed. carryOutLine
    // decides it afresh from the addresses the devices have by then.
    for (const PlanProblem* problem : problemsOf(problems, line))
        if (problem->skipsLine() && problem->kind != PlanProblem::AddressInUse)
            return problem;
    return nullptr;
}

std::vector<PlanProblem> hostProblems(const std::vector<PlanLine>& plan, const std::vector<DeviceRecord>& devices,
                                      bool force)
{
    // Enough at once for a site's plan in a few rounds; each check holds a socket.
    constexpr std::size_t AtOnce = 64;
    // One slot per line, sized beforehand: each thread writes only its own, so no lock is needed,
    // and the problems come out in plan order whichever check ends first.
    std::vector<std::optional<AddressProblem>> found(plan.size());
    // A plan of 150 lines takes rounds of 64, 64 and 22, each finished before the next begins.
    for (std::size_t first = 0; first < plan.size(); first += AtOnce) {
        std::vector<std::thread> checks;
        for (std::size_t i = first; i < std::min(plan.size(), first + AtOnce); ++i) {
            const DeviceRecord* device = findDevice(devices, plan[i].mac);
            // Nothing will be sent for these lines, so their addresses need no check.
            if (!device || isUnchanged(plan[i], *device))
                continue;
            // The index and the current address are copied because they change or vanish with the
            // loop; what is captured by reference outlives the threads, which are joined below.
            checks.emplace_back([&, i, current = device->ipAddress] {
                found[i] = hostAtAddress(settingsOf(plan[i]), current, devices);
            });
        }
        // Destroying a thread that is still joinable would end the program, so all are joined
        // before `checks` goes out of scope.
        for (std::thread& check : checks)
            check.join();
    }
    std::vector<PlanProblem> problems;
    for (std::size_t i = 0; i < plan.size(); ++i)
        if (found[i])
            problems.push_back({plan[i].line, PlanProblem::HostAnswers, ruleClause(*found[i]), !force});
    return problems;
}

// The order of the tests decides the result: a reason to skip comes before a missing device, and
// an unchanged device before a clash of addresses. Nothing is sent until all of them have passed.
LineResult carryOutLine(const PlanLine& line, const DeviceRecord* device, const PlanProblem* skip, PlanRun& run,
                        const std::string& progress)
{
    // Started before any test, so that a skipped line also leaves a record with its planned
    // settings.
    LineResult result{startedRecord(line.mac, device, settingsOf(settingsOf(line)), line.line)};
    if (skip)
        return ended(result, ExitUsage, words::NotSent, "skipped: " + skip->message);
    if (!device)
        return ended(result, ExitNotFound, words::NotFound, "not found");
    if (isUnchanged(line, *device)) {
        recordUnchanged(result.record);
        return result;
    }
    const NetConfigSettings settings = settingsOf(line);
    // This asks for the addresses as they are now: if an earlier line failed to move the holder,
    // this line is skipped even though checkPlan expected the address to be free.
    if (const DeviceRecord* holder = run.addresses.holder(settings); holder && !run.options.force)
        return ended(result, ExitUsage, words::NotSent, "skipped: " + addressInUseText(line.ipAddress, *holder));

    showProgress(progress);
    const ConfigureOutcome configured = configureDevice(settings, device->ipAddress != 0, run.passwords);
    // Recorded before the branches, so that failed and unknown changes keep this step too.
    addStep(result.record, "set", exchangeResultWord(configured.result));
    // A change whose reply was lost has been looked for already; what is not
    // known is said so. One found set, its restart confirmed or not, is
    // confirmed below like any other: seen at its new settings, it is done.
    if (configured.change == ChangeOutcome::Unknown) {
        const auto report = unconfirmedReport(configured.change);
        return ended(result, report->exitStatus, words::Unconfirmed, report->message);
    }
    if (configured.change == ChangeOutcome::NotSet) {
        result.exitStatus = failureReport(configured).exitStatus;
        recordNotSet(result.record, configured.result, configured.deviceMessage,
                     configured.password ? configured.password->problem : std::string());
        return result;
    }

    const Confirmation confirmation = confirmChange(settings, [&] {
        // Each look is a whole discovery, which waits for the network to be quiet.
        showProgress(progress + ": waiting for it to answer at " + platform::dottedQuadFromNetworkOrder(line.ipAddress)
                     + " \u2026");
        return discoverDeviceAgain(line.mac);
    });
    // Done even when the confirmation fails, with the address the device was seen at rather than
    // the planned one. A device that was not seen keeps its old entry.
    if (confirmation.device)
        run.addresses.moved(line.mac, confirmation.device->ipAddress);
    if (!recordConfirmation(result.record, confirmation)) {
        result.exitStatus = ExitNotConfirmed;
        return result;
    }
    if (!wantsProbe(line, run.options))
        return ended(result, ExitOk, words::Ok, "ok");
    const bool answers = deviceAnswers(line.ipAddress, progress + ": ");
    recordPage(result.record, answers);
    // The change is confirmed by now, so a silent page has its own status instead of counting as a
    // failed change.
    result.exitStatus = answers ? ExitOk : ExitNotAnswering;
    return result;
}

DeviceOutcome outcomeOf(const LineResult& result)
{
    const ChangeRecord& record = result.record;
    DeviceOutcome outcome;
    outcome.line = record.line;
    outcome.mac = macText(record.mac);
    // This is the planned address, even if the device never took it.
    outcome.address = platform::dottedQuadFromNetworkOrder(record.planned.ipAddress);
    outcome.exitStatus = result.exitStatus;
    outcome.message = record.message;
    outcome.deviceMessage = record.deviceMessage;
    // Other words follow from the exit status through resultName, so only this one has to be
    // carried over.
    if (record.result == words::Unchanged)
        outcome.result = record.result;
    return outcome;
}

} // namespace quillmere::cli
