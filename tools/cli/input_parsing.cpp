/*
 * Builds one line for a parse error: optional label, quoted input with control characters escaped,
 * then column and reason.
 */
#include "tools/cli/input_parsing.h"

#include "presentation/device_text.h"

namespace quillmere::cli {

std::string describeInputError(std::string_view what, std::string_view text, const InputError& error)
{
    const std::string named = what.empty() ? std::string() : std::string(what) + " ";
    return named + "\"" + escapeControls(text) + "\" column " + std::to_string(error.column) + ": " + error.reason;
}

} // namespace quillmere::cli
