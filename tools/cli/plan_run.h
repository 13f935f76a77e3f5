#pragma once

#include <optional>
#include <string>
#include <vector>

#include "presentation/change_record.h"
#include "presentation/change_steps.h"
#include "tools/cli/commands.h"
#include "tools/cli/configure_device.h"
#include "tools/cli/outcome.h"
#include "tools/cli/plan.h"
#include "tools/cli/plan_check.h"

namespace quillmere::cli {

// What carrying out one plan line came to: its record, and the exit status it stands for.
struct LineResult {
    ChangeRecord record;
    int exitStatus = 0;
};

// What the lines of one run share: its options, the password entered once,
// and who has which address as the run goes.
struct PlanRun {
    const ApplyOptions& options;
    PasswordKeeper& passwords;
    AddressBook addresses;
};

// The problems found on `line`, in the order found.
std::vector<const PlanProblem*> problemsOf(const std::vector<PlanProblem>& problems, int line);

// The problem that skips `line` whatever happens in the run (a clash within
// the plan, a soft rule not forced); null when there is none. Whether another
// device still holds its address depends on how the earlier lines went, and
// is checked as the run goes.
const PlanProblem* reasonToSkip(const std::vector<PlanProblem>& problems, int line);

// The soft rule that a host no device of `devices` is answers at a line's
// new address, for each line of `plan` that would change its device: checked
// side by side, since each check may wait timing().hostCheckLimit.
std::vector<PlanProblem> hostProblems(const std::vector<PlanLine>& plan, const std::vector<DeviceRecord>& devices,
                                      bool force);

// Carries out `line` on `device` as it answered the discovery (null: it did
// not); `skip` is the plan's reason to leave the line out, if it has one.
// A device already at the line's settings is left alone ("unchanged");
// otherwise the settings are sent as set-ip sends them, then the device is
// looked for by its MAC until it answers at them, and, when the line or
// --probe asks, its page is checked.
LineResult carryOutLine(const PlanLine& line, const DeviceRecord* device, const PlanProblem* skip, PlanRun& run,
                        const std::string& progress);

// The line's result in the shape of the other commands' outcomes, for its
// line of text and for --json.
DeviceOutcome outcomeOf(const LineResult& result);

// The options apply and watch --apply share: --probe, --no-probe, --force, --record.
void addApplyOptions(CLI::App& command, ApplyOptions& options);

// The plan at `path` ("-": standard input) read, parsed and checked against
// the hard address rules; none when anything is wrong with it, every fault
// reported with its line and column by then (nothing must be sent).
std::optional<std::vector<PlanLine>> loadPlan(const std::string& path, const NetworkOptions& network);

// A line's place in messages: "plan.csv:4", "-:4" for standard input.
std::string planPlace(const std::string& path, int line);

} // namespace quillmere::cli
