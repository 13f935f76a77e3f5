/*
 * Sorts a pasted text by its content into an address, a refusal with its reason, or an empty
 * result that leaves the text to the field.
 */
#include "presentation/address_paste.h"

namespace quillmere {

namespace {

constexpr std::string_view Blanks = " \t\r\n";

std::string_view trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(Blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(Blanks) - first + 1);
}

} // namespace

AddressPaste addressPaste(std::string_view pasted)
{
    const std::string_view text = trimmed(pasted);
    // One number is a field's value, for the field's own rules.
    if (text.find_first_of("./") == std::string_view::npos)
        return {};
    platform::TextFault fault;
    if (auto address = platform::addressWithPrefixFromText(text, &fault))
        return {*address, {}};
    return {std::nullopt, "Not an address: " + fault.reason + "."};
}

} // namespace quillmere
