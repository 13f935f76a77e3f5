/*
 * Runs discovery in a loop, compares each round with the one before, reports the differences and,
 * given a plan, carries out a line once its device is there. addWatchCommand binds the options
 * that runWatch reads. runWatch loads the plan, opens the record and gets the passwords before the
 * first discovery, so a failure in any of these ends the command with nothing sent. In each round
 * `known` first holds the old devices for the comparison, then the new ones to work on.
 * EventWriter prints the events, and WatchedPlan remembers which lines have had their turn.
 */
#include <algorithm>
#include <iostream>
#include <map>

#include <nlohmann/json.hpp>

#include "presentation/change_record.h"
#include "platform/ipv4.h"
#include "presentation/device_json.h"
#include "presentation/device_text.h"
#include "protocol/mac_address.h"
#include "tools/cli/commands.h"
#include "tools/cli/device_lookup.h"
#include "tools/cli/engine_session.h"
#include "tools/cli/exit_codes.h"
#include "tools/cli/interrupt.h"
#include "tools/cli/messages.h"
#include "tools/cli/plan_run.h"
#include "tools/cli/progress.h"
#include "tools/cli/record_file.h"

namespace quillmere::cli {

namespace {

// What a watch tells: one line of text, or one JSON object per line.
class EventWriter {
public:
    explicit EventWriter(bool json) : json_(json) {}

    // `was` is given for a change only; the old state then becomes the "was" member, or the
    // brackets at the end of the text line.
    void deviceEvent(const char* event, const DeviceRecord& device, const DeviceRecord* was = nullptr)
    {
        if (json_) {
            nlohmann::ordered_json object = {
                {"event", event}, {"time", utcTimestamp()}, {"device", deviceJson(device)}};
            if (was)
                object["was"] = deviceJson(*was);
            write(object);
            return;
        }
        std::string text = std::string(event) + " " + macText(device.mac) + " " + describe(device);
        if (was)
            text += " (was " + settingsText(settingsOf(*was)) + ")";
        writeText(text);
    }

    void gone(const DeviceRecord& device)
    {
        if (json_)
            write({{"event", "gone"}, {"time", utcTimestamp()}, {"device", deviceJson(device)}});
        else
            writeText("gone " + macText(device.mac));
    }

    void lineEvent(const LineResult& result)
    {
        // Anything but ExitOk is told as failed, the same test by which runWatch counts it.
        const char* event = result.exitStatus == ExitOk ? "applied" : "failed";
        if (json_) {
            write({{"event", event}, {"time", result.record.time}, {"record", changeRecordJson(result.record)}});
            return;
        }
        writeText(std::string(event) + " line " + std::to_string(result.record.line) + ": " + macText(result.record.mac)
                  + " -> " + platform::dottedQuadFromNetworkOrder(result.record.planned.ipAddress) + ": "
                  + result.record.message);
    }

    // The map orders the counts by name: 2 appeared, 1 changed and one waiting line give "Summary:
    // 2 appeared, 1 changed; 1 plan line still waits for its device."
    void summary(const std::map<std::string, std::size_t>& counts, std::size_t waiting)
    {
        if (json_) {
            nlohmann::ordered_json object = {{"event", "summary"}, {"time", utcTimestamp()}};
            for (const auto& [what, count] : counts)
                object[what] = count;
            if (waiting > 0 || counts.contains("applied"))
                object["waiting"] = waiting;
            write(object);
            return;
        }
        std::string text = "Summary:";
        const char* separator = " ";
        for (const auto& [what, count] : counts) {
            text += separator + std::to_string(count) + " " + what;
            separator = ", ";
        }
        if (counts.empty())
            text += " nothing happened";
        if (waiting > 0)
            text +=
                "; " + std::to_string(waiting)
                + (waiting == 1 ? " plan line still waits for its device" : " plan lines still wait for their devices");
        // Does not go through writeText, so the caller has to clear the progress line first, as
        // runWatch does.
        std::cout << text << "." << std::endl;
    }

private:
    static std::string describe(const DeviceRecord& device)
    {
        // Decoded first, escaped after: a line break in a device's name must not split the single
        // line of its event.
        const std::string name = escapeControls(decodeDeviceField(device.name, TextFieldSize));
        return settingsText(settingsOf(device)) + (name.empty() ? "" : " (" + name + ")");
    }

    void write(const nlohmann::ordered_json& object)
    {
        clearProgress();
        constexpr int OneLine = -1;
        // Writes ASCII only, and replaces bytes that are not valid UTF-8 where dump would
        // otherwise throw. std::endl flushes, so a reader on a pipe gets each event at once.
        std::cout << object.dump(OneLine, ' ', true, nlohmann::ordered_json::error_handler_t::replace) << std::endl;
    }

    void writeText(const std::string& text)
    {
        clearProgress();
        std::cout << text << std::endl;
    }

    bool json_;
};

// The plan a watch applies, and which of its lines have been dealt with.
struct WatchedPlan {
    std::vector<PlanLine> lines;
    std::vector<PlanProblem> problems; // those the plan has of itself: clashes, soft rules
    // One flag per entry of `lines`, at the same index. A flag is never cleared, so a line gets
    // one turn per run.
    std::vector<bool> dealtWith;

    // The first line for `mac`; null when the plan does not name it.
    std::optional<std::size_t> lineFor(const MacAddress& mac) const
    {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].mac == mac)
                return i;
        return std::nullopt;
    }
    // Without a plan the flags are empty and this is 0.
    std::size_t waiting() const
    {
        return static_cast<std::size_t>(std::count(dealtWith.begin(), dealtWith.end(), false));
    }
};

// Brings the list up to date after a line was applied. Without it the next round would report the
// same change again as "changed", and the checks for later lines of this round would see the old
// address. It changes elements in place and must not add or remove any, because runWatch calls it
// while iterating over the same vector.
void updateSettings(std::vector<DeviceRecord>& devices, const MacAddress& mac, const AddressSettings& settings)
{
    for (DeviceRecord& device : devices) {
        if (device.mac == mac) {
            device.ipAddress = settings.ipAddress;
            device.subnetMask = settings.subnetMask;
            device.gateway = settings.gateway;
        }
    }
}

} // namespace

// The options are bound by reference and filled during parsing, so `options` must still exist when
// `app` parses.
CLI::App* addWatchCommand(CLI::App& app, WatchOptions& options)
{
    CLI::App* command = app.add_subcommand("watch", "Keep discovering, tell what appears and goes, and apply a plan "
                                                    "to devices as they are plugged in");
    command->footer("Discovers every SECONDS (default 2) until Ctrl+C, which ends it after the device in hand with "
                    "a summary. Each change of the device list is one line: appeared, changed, gone; with --apply, "
                    "a plan line is carried out as apply does it the moment its device appears not yet at its "
                    "planned settings, once, and tells applied or failed. A device the plan does not name is never "
                    "sent anything. --json writes each event as one JSON object per line.\n"
                    "Exit status: 0 no plan line failed; otherwise the status of the first that did (as apply); "
                    "2 the plan does not parse; 6 the network failed.\n"
                    "Example: quillmere-cli watch --apply site.csv --record site.jsonl");
    // The range also bounds the sleep in runWatch: 3600 * 1000 = 3,600,000, far below the limit of
    // a 32-bit int.
    command->add_option("--every", options.everySeconds, "Discover again every SECONDS (default 2)")
        ->check(CLI::Range(1, 3600).description(""))
        ->type_name("SECONDS");
    command
        ->add_option("--apply", options.apply.planPath,
                     "Carry out the lines of PLAN (as apply reads it) as their devices appear")
        ->type_name("PLAN");
    addApplyOptions(*command, options.apply);
    addJsonOption(*command, options.apply.output,
                  "Write one JSON object per line and event: event (appeared, changed, gone, applied, failed, "
                  "summary), time, and the device (and what it was) or the line's record");
    addQuietOption(*command, options.apply.output);
    addConfigurationOptions(*command, options.apply.network);
    addConfirmLimitOption(*command, options.apply.network);
    return command;
}

int runWatch(const WatchOptions& options)
{
    const ApplyOptions& apply = options.apply;
    startOutput(apply.output);
    WatchedPlan plan;
    if (!apply.planPath.empty()) {
        auto lines = loadPlan(apply.planPath, apply.network);
        if (!lines)
            return ExitUsage;
        plan.lines = std::move(*lines);
        // No device is known yet, so the list is empty here; hostProblems looks at the real
        // devices when a line's turn comes.
        plan.problems = checkPlan(plan.lines, {}, apply.force);
        plan.dealtWith.assign(plan.lines.size(), false);
    }
    std::unique_ptr<RecordFile> record;
    if (!apply.recordPath.empty()) {
        std::string problem;
        record = RecordFile::open(apply.recordPath, problem);
        if (!record) {
            reportError("cannot open the record " + apply.recordPath + ": " + problem + "; nothing was sent");
            return ExitUsage;
        }
    }
    // Without a plan nothing is ever sent but the discovery, and no password is needed.
    auto passwords = plan.lines.empty() ? std::optional(PasswordKeeper("", PasswordSource::StandardInput))
                                        : PasswordKeeper::fromOptions(apply.network);
    if (!passwords)
        return ExitUsage;

    // Comes before the loop, which asks interrupted() between devices, so that the one in hand is
    // finished first.
    noteInterrupts();
    EventWriter events(apply.output.json);
    std::map<std::string, std::size_t> counts; // event -> how many, for the summary
    std::vector<DeviceRecord> known;
    int status = ExitOk;
    auto devices = discoverOnce(apply.network);
    while (devices && !interrupted()) {
        // With A and B known and B and C found, C has appeared, A is gone, and B is told only if
        // its settings differ. In the first round `known` is empty, so every device found appears.
        for (const DeviceRecord& device : *devices) {
            const DeviceRecord* was = findDevice(known, device.mac);
            if (!was) {
                events.deviceEvent("appeared", device);
                ++counts["appeared"];
            } else if (settingsOf(*was) != settingsOf(device)) {
                events.deviceEvent("changed", device, was);
                ++counts["changed"];
            }
        }
        for (const DeviceRecord& device : known) {
            if (!findDevice(*devices, device.mac)) {
                events.gone(device);
                ++counts["gone"];
            }
        }
        // Both comparisons above need the old list, so it is replaced only now.
        known = *devices;

        PlanRun run{apply, *passwords, AddressBook(known)};
        for (const DeviceRecord& device : known) {
            const auto index = plan.lineFor(device.mac);
            if (!index || plan.dealtWith[*index] || interrupted())
                continue;
            const PlanLine& line = plan.lines[*index];
            // Set before the attempt and whatever its outcome: a failed line is not tried again in
            // the next round, nor when its device is unplugged and comes back.
            plan.dealtWith[*index] = true;
            const PlanProblem* skip = reasonToSkip(plan.problems, line.line);
            // The plan's own reason goes first, and the host's problems are looked for only
            // without one. `host` has to live until carryOutLine returns, because `skip` may point
            // into it.
            const auto host = skip ? std::vector<PlanProblem>{} : hostProblems({line}, known, apply.force);
            if (!host.empty() && host.front().skipsLine())
                skip = &host.front();
            const LineResult result =
                carryOutLine(line, &device, skip, run, "line " + std::to_string(line.line) + ": " + macText(line.mac));
            // The applied event tells of the change already.
            if (result.record.after)
                updateSettings(known, line.mac, *result.record.after);
            // An unchanged result counts in the summary but writes no event.
            if (result.record.result == words::Unchanged) {
                ++counts["unchanged"];
            } else {
                events.lineEvent(result);
                ++counts[result.exitStatus == ExitOk ? "applied" : "failed"];
                // The first failure decides the exit status; later ones do not overwrite it.
                if (status == ExitOk)
                    status = result.exitStatus;
            }
            // Unchanged results are recorded too. A failed write ends the watch at once, without a
            // summary, so that no further line is carried out that the record would miss.
            if (std::string problem; record && !record->write(result.record, problem)) {
                reportError("cannot write the record " + record->path() + ": " + problem + "; the watch stops");
                return ExitOutputFailed;
            }
        }
        showProgress("Watching: " + std::to_string(known.size()) + (known.size() == 1 ? " device" : " devices")
                     + (plan.lines.empty() ? "" : ", " + std::to_string(plan.waiting()) + " plan lines waiting")
                     + ". Ctrl+C ends.");
        sleepUnlessInterrupted(options.everySeconds * 1000);
        // After an interrupt the last list stays in place, so the code below goes on to the
        // summary and not to ExitNetwork.
        if (!interrupted())
            devices = discoverAgain();
    }
    clearProgress();
    // Empty only when a discovery failed; no summary is written then, and this status replaces
    // that of any failed line.
    if (!devices)
        return ExitNetwork;
    events.summary(counts, plan.waiting());
    return status;
}

} // namespace quillmere::cli
