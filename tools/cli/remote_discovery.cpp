/*
 * Runs the discovery on several hosts over ssh and merges their answers. Each host gets one ssh
 * command; the commands run as child programs, and each finished run becomes a SiteListing that
 * holds either a JSON array or the reason there is none. The listings are then shown as one table
 * or one JSON array, in the order the hosts were given. A failed host adds no rows but does not
 * hold back the others: its reason goes to standard error and the exit status tells of it.
 */
#include "tools/cli/remote_discovery.h"

#include <algorithm>
#include <iostream>

#include "presentation/device_columns.h"
#include "presentation/device_json.h"
#include "presentation/device_text.h"
#include "presentation/program_texts.h"
#include "tools/cli/exit_codes.h"
#include "tools/cli/listing_output.h"
#include "tools/cli/messages.h"

namespace quillmere::cli {

namespace {

constexpr char SiteHeading[] = "Site";

// A host's listing larger than this is no listing of ours (100,000 devices take about 35 MB).
constexpr std::size_t MaxListingSize = 256u * 1024 * 1024;

// How ssh and the remote shell say what went wrong.
constexpr int SshFailed = 255;
constexpr int CommandNotFound = 127;

// The last line that says anything, for a one-line reason.
std::string lastLine(const std::string& text)
{
    // Blank endings are cut first, so "a\nb\r\n" gives "b" and text of nothing but white space
    // gives "". Without this the part after the last line feed would often be empty.
    std::size_t end = text.find_last_not_of("\r\n \t");
    if (end == std::string::npos)
        return "";
    const std::size_t start = text.find_last_of('\n', end);
    return escapeControls(text.substr(start == std::string::npos ? 0 : start + 1,
                                      end - (start == std::string::npos ? 0 : start + 1) + 1));
}

std::string withReason(const std::string& what, const std::string& reason)
{
    return reason.empty() ? what : what + ": " + reason;
}

// A device text of the listing, "" when it has none.
std::string text(const nlohmann::ordered_json& device, const char* key)
{
    // A value that is no string counts as absent, and an element that is no object has no keys to
    // find, so odd entries give empty cells instead of an exception.
    const auto found = device.find(key);
    return found != device.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// What a host said on standard error, each line led by the host.
void reportNotes(const SiteListing& listing)
{
    for (std::size_t start = 0; start < listing.notes.size();) {
        // A last line without a line feed ends at the size of the text; start then moves past it
        // and the loop stops.
        const std::size_t end = std::min(listing.notes.find('\n', start), listing.notes.size());
        const std::string line = listing.notes.substr(start, end - start);
        if (!line.empty())
            reportError(escapeControls(listing.site) + ": " + escapeControls(line));
        start = end + 1;
    }
}

} // namespace

// The tests go from the outside in: whether ssh started, how it ended, whether the output is
// whole, and last what it holds. Output is thus parsed only after a run that ended with 0 and was
// not cut. Each failure leaves devices empty and fills problem; the host's standard error is kept
// in notes either way.
SiteListing listingFrom(const std::string& site, const ChildRun& run)
{
    SiteListing listing{site, std::nullopt, "", run.errors};
    if (!run.started) {
        listing.problem = run.startError;
    } else if (run.exitStatus == SshFailed) {
        listing.problem = withReason("cannot reach it", lastLine(run.errors));
    } else if (run.exitStatus == CommandNotFound) {
        listing.problem = std::string(ProgramName) + " is not installed there, or not on the PATH of its SSH sessions";
    } else if (run.exitStatus != 0) {
        listing.problem = withReason("its discovery failed (exit status " + std::to_string(run.exitStatus) + ")",
                                     lastLine(run.errors));
    } else if (run.outputCut) {
        listing.problem = "its listing is larger than " + std::to_string(MaxListingSize / (1024 * 1024)) + " MiB";
    } else {
        // Parsing without exceptions: broken JSON gives a discarded value, which is no array and
        // so ends in the same message as valid JSON of another kind.
        auto devices = nlohmann::ordered_json::parse(run.output, nullptr, false);
        if (devices.is_array())
            listing.devices = std::move(devices);
        else
            listing.problem = "its answer is no device listing";
    }
    return listing;
}

std::string notAHost(const std::string& host)
{
    if (host.empty())
        return "a host is required";
    // ssh would take a leading '-' for an option of its own.
    if (host.front() == '-')
        return "\"" + escapeControls(host) + "\" is no host: it starts with '-'";
    // Read as unsigned, so bytes above 0x7F, as in UTF-8 names, do not turn negative and pass for
    // control characters.
    for (const unsigned char c : host)
        if (c <= ' ' || c == 0x7F)
            return "\"" + escapeControls(host) + "\" is no host: it holds a space or a control character";
    return "";
}

// The words up to "--" are ssh's own, the next is the host, and the rest is the command run there.
// With a quietWaitMs of 500 and nothing else set, the command ends in "discover --json
// --quiet-wait 500".
std::vector<std::string> remoteDiscoverCommand(const std::string& host, const DiscoverOptions& options)
{
    // BatchMode: several hosts at once cannot share one terminal's prompts.
    std::vector<std::string> command{"ssh", "-T", "-o", "BatchMode=yes", "--", host, ProgramName, "discover", "--json"};
    // The remote shell reads these words: numbers, and an adapter of letters, digits and . _ : - only.
    const NetworkOptions& network = options.network;
    // An empty adapter and waits of 0 count as not given and are left out, which leaves the choice
    // to the program on the other host.
    if (!network.adapter.empty())
        command.insert(command.end(), {"--adapter", network.adapter});
    if (network.quietWaitMs > 0)
        command.insert(command.end(), {"--quiet-wait", std::to_string(network.quietWaitMs)});
    if (network.maxWaitMs > 0)
        command.insert(command.end(), {"--max-wait", std::to_string(network.maxWaitMs)});
    if (network.verbose)
        command.push_back("--verbose");
    return command;
}

std::vector<SiteListing> discoverVia(const DiscoverOptions& options)
{
    // Run i belongs to host i of --via; this shared index is what ties an answer to its site
    // below.
    std::vector<ChildRun> runs(options.via.size());
    for (std::size_t i = 0; i < runs.size(); ++i)
        runs[i].arguments = remoteDiscoverCommand(options.via[i], options);
    runChildren(runs, MaxListingSize);
    std::vector<SiteListing> listings;
    for (std::size_t i = 0; i < runs.size(); ++i)
        listings.push_back(listingFrom(options.via[i], runs[i]));
    return listings;
}

std::string siteTable(const std::vector<SiteListing>& listings)
{
    // Each site's devices as this host's own listing shows them.
    // The host's JSON carries each column under the column table's name,
    // already as UTF-8: only escaped here, as this host's own cells are.
    std::vector<std::pair<std::string, std::vector<TableRow>>> sites;
    // One answer for the whole table, since all rows need the same columns. It is known only after
    // the last device of the last site, so the rows are built in a second pass.
    bool withAdapter = false;
    for (const SiteListing& listing : listings) {
        std::vector<TableRow> views;
        for (const auto& device : listing.devices.value_or(nlohmann::ordered_json::array())) {
            TableRow& row = views.emplace_back();
            for (const ColumnEntry& column : columnEntries())
                row.cells.push_back(escapeControls(text(device, column.jsonName)));
            const std::string other = text(device, "otherAdapter");
            row.adapter = text(device, "adapter") + (other.empty() ? "" : ", " + other);
            // Compared with the first device of the same site: eth0 and eth1 at one site bring in
            // the column, while eth0 throughout one site and en0 throughout another do not.
            withAdapter = withAdapter || (!row.adapter.empty() && row.adapter != views.front().adapter);
        }
        sites.emplace_back(escapeControls(listing.site), std::move(views));
    }
    std::vector<std::vector<std::string>> rows;
    for (const auto& [site, views] : sites) {
        for (const TableRow& view : views) {
            std::vector<std::string> row{site};
            const auto columns = deviceColumns(view, withAdapter);
            row.insert(row.end(), columns.begin(), columns.end());
            rows.push_back(std::move(row));
        }
    }
    // Also reached when every host failed; the reasons are then reported apart from the table.
    if (rows.empty())
        return std::string(texts::NothingFound) + "\n";
    std::vector<std::string> headings{SiteHeading};
    const auto devices = deviceColumnHeadings(withAdapter);
    headings.insert(headings.end(), devices.begin(), devices.end());
    rows.insert(rows.begin(), std::move(headings));
    return alignedTable(rows);
}

nlohmann::ordered_json siteJson(const std::vector<SiteListing>& listings)
{
    nlohmann::ordered_json merged = nlohmann::ordered_json::array();
    for (const SiteListing& listing : listings) {
        for (const auto& device : listing.devices.value_or(nlohmann::ordered_json::array())) {
            // Put in before the device's keys, because ordered JSON keeps the order of insertion
            // and "site" is to come first.
            nlohmann::ordered_json object{{"site", listing.site}};
            // Every key the host wrote, whatever its version: newer ones add keys.
            if (device.is_object())
                object.update(device);
            merged.push_back(std::move(object));
        }
    }
    return merged;
}

int runDiscoverVia(const DiscoverOptions& options)
{
    // All hosts have finished by now, so the merged listing is printed whole, before any host's
    // notes or failure.
    const std::vector<SiteListing> listings = discoverVia(options);
    if (options.output.json)
        std::cout << jsonText(siteJson(listings)) << std::flush;
    else
        std::cout << siteTable(listings) << std::flush;
    int status = ExitOk;
    for (const SiteListing& listing : listings) {
        if (options.network.verbose)
            reportNotes(listing);
        if (!listing.devices) {
            reportError(escapeControls(listing.site) + ": " + listing.problem);
            // One failed host is enough for this status, even when the others listed devices.
            status = ExitNoReply;
        }
    }
    return status;
}

} // namespace quillmere::cli
