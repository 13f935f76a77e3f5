#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/cli/child_programs.h"
#include "tools/cli/commands.h"

namespace quillmere::cli {

// discover --via: the same discovery run by quillmere-cli on other hosts over
// ssh, one per network segment, merged into one listing with a site column.

// What one host listed, or why it listed nothing.
struct SiteListing {
    std::string site;                              // the host as given
    std::optional<nlohmann::ordered_json> devices; // its JSON array; none when it failed
    std::string problem;                           // why it failed
    std::string notes;                             // what it said on standard error (for --verbose)
};

// The ssh command that has `host` run the discovery `options` ask for.
std::vector<std::string> remoteDiscoverCommand(const std::string& host, const DiscoverOptions& options);

// What a finished run of remoteDiscoverCommand says of `site`.
SiteListing listingFrom(const std::string& site, const ChildRun& run);

// Every host of --via at once; in the order given.
std::vector<SiteListing> discoverVia(const DiscoverOptions& options);

// The listings as one table with "Site" first (and "Adapter" last where a
// site's devices answered on more than one), or one JSON array whose objects
// start with "site"; the failed hosts left out.
std::string siteTable(const std::vector<SiteListing>& listings);
nlohmann::ordered_json siteJson(const std::vector<SiteListing>& listings);

// The whole of discover --via: the listing on standard output, each failed
// host on standard error; 0 when every host listed, 1 otherwise.
int runDiscoverVia(const DiscoverOptions& options);

// Why `host` cannot be given to ssh as a host; empty when it can.
std::string notAHost(const std::string& host);

} // namespace quillmere::cli
