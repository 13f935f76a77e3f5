// discover --via without a network: what each way an ssh run ends says of
// its host, and the merged listing.

#include <gtest/gtest.h>

#include "tools/cli/remote_discovery.h"

using namespace quillmere::cli;

namespace {

// Stands for an ssh process that was started and ended by itself, with what it wrote to standard
// output and standard error. Tests can then feed listingFrom any outcome without running ssh.
ChildRun finished(int exitStatus, std::string output, std::string errors)
{
    ChildRun run;
    run.started = true;
    run.exitStatus = exitStatus;
    run.output = std::move(output);
    run.errors = std::move(errors);
    return run;
}

const char* const TwoDevices = R"([
    {"ip": "10.0.0.5", "mac": "00:0A:1B:00:00:01", "name": "Lobby\u001b[2J", "product": "Tarq CAM-1", "adapter": "10.0.0.1"},
    {"ip": "10.0.0.6", "mac": "00:0A:1B:00:00:02", "name": "Gate", "product": "Tarq NB-100"}])";

} // namespace

TEST(RemoteDiscovery, EachWayARunEndsIsSaidOfItsHost)
{
    ChildRun notStarted;
    notStarted.startError = "cannot run ssh: No such file or directory";
    // Status 0 with a cut output must be reported as too large. The lone bracket is invalid JSON
    // too, so the cut has to be noticed before the parse result is judged.
    ChildRun cut = finished(0, "[", "");
    cut.outputCut = true;
    // ssh exits with 255 for its own failures and a shell with 127 for a command it cannot find;
    // other failing statuses come from the remote program. Of several error lines the last is
    // quoted, without its CR, and a hint written beside a good listing is ignored. Text before the
    // JSON, such as a greeting, spoils the listing.
    const struct {
        const char* name;
        ChildRun run;
        const char* problem; // empty: listed
    } cases[] = {
        {"listed", finished(0, TwoDevices, "a hint\n"), ""},
        {"no ssh", notStarted, "cannot run ssh: No such file or directory"},
        {"unreachable", finished(255, "", "warning\nssh: connect to host n port 22: Connection refused\r\n"),
         "cannot reach it: ssh: connect to host n port 22: Connection refused"},
        {"not installed", finished(127, "", "sh: 1: quillmere-cli: not found\n"),
         "quillmere-cli is not installed there, or not on the PATH of its SSH sessions"},
        {"its discovery failed", finished(6, "", "quillmere-cli: cannot send: Network is unreachable\n"),
         "its discovery failed (exit status 6): quillmere-cli: cannot send: Network is unreachable"},
        {"a control character in its words", finished(2, "", "bad \x1b[31m\n"),
         "its discovery failed (exit status 2): bad \\x1B[31m"},
        {"too large", cut, "its listing is larger than 256 MiB"},
        {"no listing", finished(0, "Welcome to the jump host\n[]", ""), "its answer is no device listing"},
        {"an object, not a list", finished(0, "{}", ""), "its answer is no device listing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SiteListing listing = listingFrom("north", c.run);
        EXPECT_EQ(listing.problem, c.problem);
        // Devices are present exactly when there is no problem text. An empty list still counts as
        // present, so a site without devices differs from one that failed.
        EXPECT_EQ(listing.devices.has_value(), *c.problem == '\0');
    }
}

TEST(RemoteDiscovery, OneListingWithTheSiteFirst)
{
    const std::vector<SiteListing> listings = {listingFrom("north", finished(0, TwoDevices, "")),
                                               listingFrom("down", finished(255, "", "refused")),
                                               listingFrom("south", finished(0, "[]", ""))};
    // Device texts are escaped for the terminal; the failed and the empty site add no row.
    EXPECT_EQ(siteTable(listings), "Site   IP Address  MAC Address        Name          Product\n"
                                   "north  10.0.0.5    00:0A:1B:00:00:01  Lobby\\x1B[2J  Tarq CAM-1\n"
                                   "north  10.0.0.6    00:0A:1B:00:00:02  Gate          Tarq NB-100\n");
    // All sites share one flat array. Only north adds objects, so the failed site cannot be seen
    // in the JSON.
    const auto json = siteJson(listings);
    ASSERT_EQ(json.size(), 2u);
    // Keys must keep their insertion order: sorted by name, "adapter" would come before "site".
    EXPECT_EQ(json[0].begin().key(), "site");
    EXPECT_EQ(json[0]["site"], "north");
    // The JSON carries the escape character itself; only the table replaces it with visible text.
    EXPECT_EQ(json[0]["name"], "Lobby\x1b[2J");
    EXPECT_EQ(json[0]["adapter"], "10.0.0.1") << "keys a newer host writes are passed on";
    EXPECT_EQ(siteTable({listings[1]}), "No devices found.\n");

    // A site that searched all its adapters says which each device answered on.
    const auto allAdapters = listingFrom("south", finished(0, R"([
        {"ip": "10.0.0.5", "mac": "00:0A:1B:00:00:03", "name": "A", "product": "P", "adapter": "10.0.0.1",
         "otherAdapter": ""},
        {"ip": "10.1.0.5", "mac": "00:0A:1B:00:00:04", "name": "B", "product": "P", "adapter": "10.1.0.1",
         "otherAdapter": "10.0.0.1"}])",
                                                           ""));
    // The first listing also named an adapter but got no column for it. Here the devices answered
    // on different adapters and carry otherAdapter: an empty one adds nothing, a filled one
    // follows after a comma.
    EXPECT_EQ(siteTable({allAdapters}), "Site   IP Address  MAC Address        Name  Product  Adapter\n"
                                        "south  10.0.0.5    00:0A:1B:00:00:03  A     P        10.0.0.1\n"
                                        "south  10.1.0.5    00:0A:1B:00:00:04  B     P        10.1.0.1, 10.0.0.1\n");
}

TEST(RemoteDiscovery, TheHostAndTheRemoteCommand)
{
    // An empty result means the host is acceptable; otherwise the text says why not.
    EXPECT_EQ(notAHost("admin@north.example.net"), "");
    // ssh would read a leading dash as an option. Empty names, white space and control characters
    // are refused too.
    for (const char* host : {"", "-oProxyCommand=touch /tmp/x", "north example", "north\tx", "north\x1b"}) {
        SCOPED_TRACE(host);
        EXPECT_NE(notAHost(host), "");
    }
    DiscoverOptions options;
    options.network.adapter = "eth1";
    options.network.quietWaitMs = 300;
    // BatchMode makes ssh fail instead of waiting for a password nobody can type, and -T asks for
    // no terminal. The -- ends ssh's options before the host. Of the discovery options, just the
    // two set above are passed on.
    const std::vector<std::string> expected = {
        "ssh",      "-T",     "-o",        "BatchMode=yes", "--",           "north", "quillmere-cli",
        "discover", "--json", "--adapter", "eth1",          "--quiet-wait", "300"};
    EXPECT_EQ(remoteDiscoverCommand("north", options), expected);
}
