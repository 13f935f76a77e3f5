/*
 * Explains a discovery that found no device, or not the wanted one. A caller reports notFoundText
 * first and then calls adviseNotFound, which adds the advice without the route, since that message
 * has named it.
 */
#include "tools/cli/nothing_found.h"

#include "presentation/nothing_found_hint.h"
#include "protocol/mac_address.h"
#include "tools/cli/messages.h"
#include "tools/cli/rule_text.h"
#include "tools/cli/terminal.h"

namespace quillmere::cli {

void explainNothingFound(const NetworkOptions& options, bool withRoute)
{
    if (!options.verbose && !isTerminal(Stream::Error))
        return;
    const std::string advice = nothingFoundAdvice("choose one with --adapter ADDRESS or --adapter INTERFACE.",
                                                  "wait longer, for example with --quiet-wait 3000.");
    // The newline lets reportLines put the program name before the route and the advice
    // separately.
    reportLines(withRoute ? discoveryRouteText() + "\n" + advice : advice);
}

std::string notFoundText(const MacAddress& mac, const std::vector<DeviceRecord>& answered)
{
    std::string text = "no device with the MAC address " + macText(mac) + " answered the discovery";
    if (answered.empty())
        text += ": " + sentenceAsClause(discoveryRouteText());
    return text;
}

void adviseNotFound(const std::vector<DeviceRecord>& answered, const NetworkOptions& options)
{
    if (answered.empty())
        explainNothingFound(options, false);
}

} // namespace quillmere::cli
