#include "tools/cli/input_parsing.h"

#include <algorithm>
#include <cctype>

#include "platform/ipv4.h"
#include "presentation/device_text.h"

namespace quillmere::cli {

std::optional<AddressWithPrefix> parseAddressWithPrefix(std::string_view text, InputError& error)
{
    const std::size_t slash = text.find('/');
    const auto address = platform::networkOrderFromDottedQuad(text.substr(0, slash), &error);
    if (!address)
        return std::nullopt;
    if (slash == std::string_view::npos)
        return AddressWithPrefix{*address, std::nullopt};
    const std::string_view bits = text.substr(slash + 1);
    if (bits.empty() || bits.size() > 2
        || !std::all_of(bits.begin(), bits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })
        || (bits.size() == 2 && bits[0] == '0'))
        return platform::refuse(&error, slash + 1, "expected the prefix length 0 to 32 after '/'");
    const int length = std::stoi(std::string(bits));
    if (length > 32)
        return platform::refuse(&error, slash + 1, "the prefix length " + std::string(bits) + " is above 32");
    const std::uint32_t mask = length == 0 ? 0 : ~std::uint32_t{0} << (32 - length);
    return AddressWithPrefix{*address, platform::toNetworkOrder(mask)};
}

std::string describeInputError(std::string_view what, std::string_view text, const InputError& error)
{
    const std::string named = what.empty() ? std::string() : std::string(what) + " ";
    return named + "\"" + escapeControls(text) + "\" column " + std::to_string(error.column) + ": " + error.reason;
}

} // namespace quillmere::cli
