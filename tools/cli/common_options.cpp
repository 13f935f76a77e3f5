/*
 * Defines the options that several commands share, checks their text while the command line is
 * parsed, and turns it into values afterwards. The validators follow CLI11's convention of
 * returning an empty string for acceptable text and a message otherwise. The add functions bind
 * options to fields of the caller's structures, which must outlive the parsing; later applyTiming
 * copies the waits into the shared timing(), and macFrom, addressFrom and adapterHostOrder convert
 * the checked text with the same parsers that checked it.
 */
#include "tools/cli/common_options.h"

#include <chrono>

#include "discovery/local_adapters.h"
#include "platform/ipv4.h"
#include "presentation/device_text.h"
#include "protocol/mac_address.h"
#include "protocol/timing.h"
#include "tools/cli/input_parsing.h"
#include "tools/cli/progress.h"

namespace quillmere::cli {

// Only checks: the parsed value is dropped and the option keeps its text, which macFrom parses
// again when the value is needed.
CLI::Validator macValidator()
{
    return CLI::Validator(
        [](std::string& text) {
            InputError error;
            return parseMac(text, &error) ? std::string() : describeInputError("", text, error);
        },
        "", "MAC address");
}

CLI::Validator addressValidator()
{
    return CLI::Validator(
        [](std::string& text) {
            InputError error;
            return platform::networkOrderFromDottedQuad(text, &error) ? std::string()
                                                                      : describeInputError("", text, error);
        },
        "", "IPv4 address");
}

CLI::Validator cidrValidator()
{
    return CLI::Validator(
        [](std::string& text) {
            InputError error;
            return platform::addressWithPrefixFromText(text, &error) ? std::string()
                                                                     : describeInputError("", text, error);
        },
        "", "IPv4 address");
}

void addQuietOption(CLI::App& command, OutputOptions& options)
{
    command.add_flag("--quiet", options.quiet, "Show no progress line on the terminal while waiting");
}

void addJsonOption(CLI::App& command, OutputOptions& options, const std::string& description)
{
    command.add_flag("--json", options.json, description);
}

void startOutput(const OutputOptions& options)
{
    // JSON output switches progress off even without --quiet.
    enableProgress(!options.quiet && !options.json);
}

std::string notADeviceAddress(const std::string& text)
{
    return addressFrom(text) == 0 ? "\"" + text + "\" is no device's address (it would reach this host itself)"
                                  : std::string();
}

CLI::Validator deviceAddressValidator()
{
    return CLI::Validator(
        [](std::string& text) {
            InputError error;
            // Parsed first, so that a typing mistake gets its own message instead of the one about
            // 0.0.0.0.
            if (!platform::networkOrderFromDottedQuad(text, &error))
                return describeInputError("", text, error);
            return notADeviceAddress(text);
        },
        "", "IPv4 address");
}

CLI::Option* addRequiredArgument(CLI::App& command, const std::string& name, std::string& value,
                                 const std::string& description)
{
    return command.add_option(name, value, description)->required()->type_name("");
}

// An adapter another host is told of: an address, "all", or a name of
// letters, digits and . _ : - (its shell reads it).
std::string notARemoteAdapter(const std::string& text)
{
    // "eth0.100" passes, "eth 0" does not. A leading hyphen is refused further down although the
    // character itself is allowed, since a program could take such a name for an option.
    const bool plain = !text.empty()
                       && text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                 "0123456789._:-")
                              == std::string::npos;
    return plain && text.front() != '-' ? std::string()
                                        : "\"" + escapeControls(text)
                                              + "\" is neither an IPv4 address nor an "
                                                "interface name (letters, digits and . _ : - only)";
}

// The lambda keeps a reference to `command`, which must therefore live as long as the validator.
// `remoteOption` names the option that moves the work to another host, where this host's
// interfaces say nothing; null means there is none.
CLI::Validator adapterValidator(const CLI::App& command, const char* remoteOption)
{
    return CLI::Validator(
        [&command, remoteOption](std::string& text) {
            InputError error;
            // When this parse fails, `error` keeps the reason, and the digits-and-dots case below
            // reports it: "192.168.1" is described as a faulty address, not as an unknown
            // interface.
            if (text == AllAdapters || platform::networkOrderFromDottedQuad(text, &error))
                return std::string();
            if (remoteOption && command.count(remoteOption) > 0)
                return notARemoteAdapter(text);
            // Digits and dots only: an address with a typing mistake, not a name.
            if (text.find_first_not_of("0123456789.") == std::string::npos)
                return describeInputError("", text, error);
            // Collected along the way for the message at the end, and complete only when no
            // adapter matched. With several entries of the same name, the first one wins.
            std::string known;
            for (const LocalAdapter& adapter : localAdapters()) {
                if (adapter.name == text) {
                    // From here on the option holds the interface's first address.
                    text = platform::dottedQuadFromHostOrder(adapter.address);
                    return std::string();
                }
                known += (known.empty() ? "" : ", ") + adapterText(adapter);
            }
            return "\"" + escapeControls(text)
                   + "\" is neither an IPv4 address nor an interface of this host that "
                     "is up and has one; the adapters are: "
                   + (known.empty() ? "none but loopback" : known);
        },
        "", "ADDRESS or INTERFACE");
}

// Uses transform and not check, because the validator replaces an interface name with its address,
// and CLI11 keeps such a change only for a transform.
void addAdapterOption(CLI::App& command, NetworkOptions& options, const char* remoteOption)
{
    command
        .add_option("--adapter", options.adapter,
                    "The adapter that faces the devices: its local IPv4 address, or its interface name (its "
                    "first IPv4 address is used), or \"all\" to search every adapter at once, each device then "
                    "reached through the adapter it answered on; without it the system chooses")
        ->transform(adapterValidator(command, remoteOption))
        ->type_name("ADAPTER");
}

void addVerboseOption(CLI::App& command, NetworkOptions& options)
{
    command.add_flag("--verbose", options.verbose,
                     "Say on standard error how each discovery went (where the request went, how many replies "
                     "came, how long it took), and why nothing answered also when standard error is no terminal");
}

void addQuietWaitOption(CLI::App& command, NetworkOptions& options)
{
    // The bounds come from the protocol's own constants, so the help and the check follow them
    // when they change.
    command
        .add_option("--quiet-wait", options.quietWaitMs,
                    "Discovery ends after this many milliseconds without a reply (default 1000, or the "
                    "desktop program's QuietWait setting); raise it on large or slow networks")
        ->check(CLI::Range(static_cast<int>(ShortestQuietWait.count()), static_cast<int>(LongestQuietWait.count()))
                    .description(""))
        ->type_name("MS");
}

void addMaxWaitOption(CLI::App& command, NetworkOptions& options)
{
    command
        .add_option("--max-wait", options.maxWaitMs,
                    "Discovery ends at the latest this many milliseconds after its request (default 10000), "
                    "even while replies keep coming")
        ->check(CLI::Range(50, 600000).description(""))
        ->type_name("MS");
}

void addProbeLimitOption(CLI::App& command, NetworkOptions& options)
{
    command
        .add_option("--probe-limit", options.probeLimitMs,
                    "Keep trying to reach port 80 for this many milliseconds (default 30000)")
        ->check(CLI::Range(50, 600000).description(""))
        ->type_name("MS");
}

void addConfirmLimitOption(CLI::App& command, NetworkOptions& options)
{
    command
        .add_option("--confirm-limit", options.confirmLimitMs,
                    "After a change, look for the device at its new settings for this many milliseconds, its "
                    "restart included (default 60000)")
        ->check(CLI::Range(50, 600000).description(""))
        ->type_name("MS");
}

// --confirm-limit is not part of this group; a command that wants it adds it separately, as apply
// does.
void addConfigurationOptions(CLI::App& command, NetworkOptions& options, bool withProbe)
{
    addAdapterOption(command, options);
    command.add_flag("--password-stdin", options.passwordStdin,
                     "When the device refuses the default password, read its password from one line of "
                     "standard input instead of asking on the terminal");
    // The file's existence is checked while parsing, so a wrong path is reported before the
    // command starts.
    command
        .add_option("--default-password-file", options.defaultPasswordFile,
                    "Try the password on the first line of FILE first, instead of the desktop program's "
                    "DefaultPassword setting")
        ->check(CLI::Validator(CLI::ExistingFile).description(""))
        ->type_name("FILE");
    command
        .add_option("--reply-wait", options.replyWaitMs,
                    "Wait this many milliseconds for each reply of a device (default 10000)")
        ->check(CLI::Range(50, 120000).description(""))
        ->type_name("MS");
    addQuietWaitOption(command, options);
    addMaxWaitOption(command, options);
    if (withProbe)
        addProbeLimitOption(command, options);
}

// Changes the timing shared by the whole process, so it has to run before the work that depends on
// it. An option left at zero or below keeps the value in force.
void applyTiming(const NetworkOptions& options)
{
    using std::chrono::milliseconds;
    if (options.quietWaitMs > 0)
        timing().quietWait = milliseconds(options.quietWaitMs);
    if (options.maxWaitMs > 0)
        timing().cycleLimit = milliseconds(options.maxWaitMs);
    if (options.replyWaitMs > 0)
        timing().replyWait = milliseconds(options.replyWaitMs);
    // Unlike the others, 0 counts as a value here and only a negative number means "not given".
    // The command line accepts 50 at the least, so a 0 is set by code.
    if (options.probeLimitMs >= 0)
        timing().probeLimit = milliseconds(options.probeLimitMs);
    if (options.confirmLimitMs > 0)
        timing().confirmLimit = milliseconds(options.confirmLimitMs);
}

// Gives 0 both without an adapter and for "all"; a caller that must tell them apart has to look at
// options.adapter.
std::uint32_t adapterHostOrder(const NetworkOptions& options)
{
    if (options.adapter.empty() || options.adapter == AllAdapters)
        return 0;
    return platform::toHostOrder(addressFrom(options.adapter));
}

// Meant for text that macValidator has passed; anything else quietly becomes a default MacAddress.
MacAddress macFrom(const std::string& text)
{
    return parseMac(text).value_or(MacAddress{});
}

std::uint32_t addressFrom(const std::string& text)
{
    return platform::networkOrderFromDottedQuad(text).value_or(0);
}

} // namespace quillmere::cli
