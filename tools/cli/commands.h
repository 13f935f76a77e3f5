#pragma once

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "tools/cli/common_options.h"

namespace quillmere::cli {

// Each command registers its subcommand and options, and runs once parsed;
// the result is the process's exit status.

struct DiscoverOptions {
    NetworkOptions network;
    OutputOptions output;
    int watchSeconds = 0;         // 0: one discovery, then the list
    std::vector<std::string> via; // hosts that run the discovery instead, over ssh
};
CLI::App* addDiscoverCommand(CLI::App& app, DiscoverOptions& options);
int runDiscover(const DiscoverOptions& options);

struct SetIpOptions {
    NetworkOptions network;
    OutputOptions output;
    std::string mac, address, mask, gateway; // with ADDRESS/BITS the gateway comes in `mask`
    bool reboot = false;
    bool noReboot = false;
    bool noProbe = false;
    bool force = false;
};
CLI::App* addSetIpCommand(CLI::App& app, SetIpOptions& options);
int runSetIp(const SetIpOptions& options);

struct RebootOptions {
    NetworkOptions network;
    OutputOptions output;
    std::string mac;
};
CLI::App* addRebootCommand(CLI::App& app, RebootOptions& options);
int runReboot(const RebootOptions& options);

struct ApplyOptions {
    NetworkOptions network;
    OutputOptions output;
    std::string planPath; // "-": standard input
    bool dryRun = false;
    bool probe = false;   // check every device's page afterwards
    bool noProbe = false; // check none, whatever the plan says
    bool force = false;
    std::string recordPath; // empty: no record
};
CLI::App* addApplyCommand(CLI::App& app, ApplyOptions& options);
int runApply(const ApplyOptions& options);

struct WatchOptions {
    ApplyOptions apply; // the plan to apply (none: only watch), and how
    int everySeconds = 2;
};
CLI::App* addWatchCommand(CLI::App& app, WatchOptions& options);
int runWatch(const WatchOptions& options);

struct ProbeOptions {
    NetworkOptions network;
    OutputOptions output;
    std::string address;
};
CLI::App* addProbeCommand(CLI::App& app, ProbeOptions& options);
int runProbe(const ProbeOptions& options);

struct OpenOptions {
    NetworkOptions network;
    OutputOptions output;
    std::string target; // a MAC or an address
    bool print = false;
};
CLI::App* addOpenCommand(CLI::App& app, OpenOptions& options);
int runOpen(const OpenOptions& options);

} // namespace quillmere::cli
