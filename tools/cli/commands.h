#pragma once

#include <string>

#include <CLI/CLI.hpp>

#include "tools/cli/common_options.h"

namespace quillmere::cli {

// Each command registers its subcommand and options, and runs once parsed;
// the result is the process's exit status.

struct DiscoverOptions {
    NetworkOptions network;
    bool json = false;
};
CLI::App* addDiscoverCommand(CLI::App& app, DiscoverOptions& options);
int runDiscover(const DiscoverOptions& options);

struct SetIpOptions {
    NetworkOptions network;
    std::string mac, address, mask, gateway;
    bool reboot = false;
    bool noReboot = false;
    bool noProbe = false;
};
CLI::App* addSetIpCommand(CLI::App& app, SetIpOptions& options);
int runSetIp(const SetIpOptions& options);

struct ApplyOptions {
    NetworkOptions network;
    std::string planPath;
    bool dryRun = false;
    bool noProbe = false;
};
CLI::App* addApplyCommand(CLI::App& app, ApplyOptions& options);
int runApply(const ApplyOptions& options);

struct ProbeOptions {
    NetworkOptions network;
    std::string address;
};
CLI::App* addProbeCommand(CLI::App& app, ProbeOptions& options);
int runProbe(const ProbeOptions& options);

struct OpenOptions {
    NetworkOptions network;
    std::string target;  // a MAC or an address
    bool print = false;
};
CLI::App* addOpenCommand(CLI::App& app, OpenOptions& options);
int runOpen(const OpenOptions& options);

} // namespace quillmere::cli
