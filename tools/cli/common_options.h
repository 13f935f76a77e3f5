#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "protocol/device_record.h"

namespace quillmere::cli {

// The options that several commands share.
struct NetworkOptions {
    std::string adapter; // AllAdapters, or a dotted quad (an interface name given is replaced by its address); empty:
                         // the system chooses
    int quietWaitMs = 0; // 0 (-1 for the probe limit): the engine's own value
    int maxWaitMs = 0;
    int replyWaitMs = 0;
    int probeLimitMs = -1;
    int confirmLimitMs = 0;
    std::string defaultPasswordFile;
    bool passwordStdin = false;
    bool verbose = false;
};

// How a command reports: --quiet turns the progress line off, --json
// prints JSON instead of text (and shows no progress either).
struct OutputOptions {
    bool quiet = false;
    bool json = false;
};
void addQuietOption(CLI::App& command, OutputOptions& options);
void addJsonOption(CLI::App& command, OutputOptions& options, const std::string& description);
// Turns the progress line on or off for the run.
void startOutput(const OutputOptions& options);

// Validators whose messages name the column where the text went wrong.
CLI::Validator macValidator();
CLI::Validator addressValidator();
// An address, or one in CIDR form "10.0.0.5/24".
CLI::Validator cidrValidator();
// An address to reach a device at: not 0.0.0.0, which would reach this host itself.
CLI::Validator deviceAddressValidator();
// The reason `text`, a valid address, cannot be a device's; empty when it can.
std::string notADeviceAddress(const std::string& text);

// A required positional argument, shown in the usage line by its name alone.
CLI::Option* addRequiredArgument(CLI::App& command, const std::string& name, std::string& value,
                                 const std::string& description);

// With `remoteOption` given on the command line, the adapter is other hosts'
// (discover --via): it is checked for its form only and passed on as typed.
void addAdapterOption(CLI::App& command, NetworkOptions& options, const char* remoteOption = nullptr);
void addVerboseOption(CLI::App& command, NetworkOptions& options);
void addQuietWaitOption(CLI::App& command, NetworkOptions& options);
void addMaxWaitOption(CLI::App& command, NetworkOptions& options);
void addProbeLimitOption(CLI::App& command, NetworkOptions& options);
void addConfirmLimitOption(CLI::App& command, NetworkOptions& options);
// Everything the commands that configure devices share: the adapter, the
// password options and every wait (the probe limit only `withProbe`).
void addConfigurationOptions(CLI::App& command, NetworkOptions& options, bool withProbe = true);

// Puts the waits that were given into the engine's timing().
void applyTiming(const NetworkOptions& options);

// What --adapter takes for searching every adapter at once.
inline constexpr char AllAdapters[] = "all";

// The chosen adapter in host byte order (0: none, or all); call only after validation.
std::uint32_t adapterHostOrder(const NetworkOptions& options);

// Already validated text to a value.
MacAddress macFrom(const std::string& text);
std::uint32_t addressFrom(const std::string& text);

} // namespace quillmere::cli
