#include "tools/cli/input_parsing.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "discovery/device_text.h"
#include "platform/byte_order.h"
#include "platform/socket.h"

namespace quillmere::cli {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string quoted(char c)
{
    const auto value = static_cast<unsigned char>(c);
    if (value >= 0x80)
        return "a non-ASCII character";
    if (std::isprint(value))
        return std::string("'") + c + "'";
    return "a control character";
}

bool fail(InputError& error, std::size_t index, std::string reason)
{
    error.column = index + 1;
    error.reason = std::move(reason);
    return false;
}

} // namespace

namespace {

// Twelve hexadecimal digits in groups of `groupDigits`, the groups joined by
// one separator from `separators`, the same one throughout.
std::optional<MacAddress> parseHexGroups(std::string_view text, std::size_t groupDigits, std::string_view separators,
                                         InputError& error)
{
    constexpr std::size_t Digits = 12;
    const std::size_t groups = Digits / groupDigits;
    const char* const unit = groupDigits == 2 ? "pairs" : groupDigits == 4 ? "groups" : "digits";
    std::array<int, Digits> nibbles{};
    char separator = '\0';
    std::size_t i = 0;
    for (std::size_t group = 0; group < groups; ++group) {
        if (group > 0) {
            if (i >= text.size()) {
                fail(error, i, "the MAC ends after " + std::to_string(group) + " of " + std::to_string(groups) +
                                   " " + unit);
                return std::nullopt;
            }
            const char c = text[i];
            if (separators.find(c) == std::string_view::npos || (separator != '\0' && c != separator)) {
                std::string expected = separator ? std::string("'") + separator + "'" : std::string();
                for (std::size_t k = 0; !separator && k < separators.size(); ++k)
                    expected += (k ? " or '" : "'") + std::string(1, separators[k]) + "'";
                fail(error, i, "expected " + expected + ", found " + quoted(c));
                return std::nullopt;
            }
            separator = c;
            ++i;
        }
        for (std::size_t digit = 0; digit < groupDigits; ++digit, ++i) {
            if (i >= text.size()) {
                fail(error, i,
                     groupDigits == Digits ? "the MAC ends after " + std::to_string(digit) + " of 12 digits"
                                           : std::string("the MAC ends in the middle of a ") +
                                                 (groupDigits == 2 ? "pair" : "group"));
                return std::nullopt;
            }
            const int nibble = hexValue(text[i]);
            if (nibble < 0) {
                fail(error, i, "expected a hexadecimal digit, found " + quoted(text[i]));
                return std::nullopt;
            }
            nibbles[group * groupDigits + digit] = nibble;
        }
    }
    if (i < text.size()) {
        fail(error, i, "unexpected " + quoted(text[i]) + " after the MAC's last digit");
        return std::nullopt;
    }
    MacAddress mac{};
    for (std::size_t octet = 0; octet < mac.size(); ++octet)
        mac[octet] = static_cast<std::uint8_t>(nibbles[2 * octet] * 16 + nibbles[2 * octet + 1]);
    return mac;
}

bool isHexDigit(std::string_view text, std::size_t index)
{
    return index < text.size() && hexValue(text[index]) >= 0;
}

} // namespace

std::optional<MacAddress> parseMac(std::string_view text, InputError& error)
{
    // The form is told by the first character after the leading digits:
    // "00:0A:..." or "00-0a-...", "000a.1b00.1001" (as switches print it),
    // or twelve digits in a row (as many labels print it).
    std::size_t digits = 0;
    while (isHexDigit(text, digits))
        ++digits;
    if (digits == 4 && digits < text.size() && text[digits] == '.')
        return parseHexGroups(text, 4, ".", error);
    if (digits > 2)
        return parseHexGroups(text, 12, "", error);
    return parseHexGroups(text, 2, ":-", error);
}

std::optional<std::uint32_t> parseAddress(std::string_view text, InputError& error)
{
    std::size_t i = 0;
    for (int field = 0; field < 4; ++field) {
        if (field > 0) {
            if (i >= text.size()) {
                fail(error, i, "the address ends after " + std::to_string(field) + " of 4 fields");
                return std::nullopt;
            }
            if (text[i] != '.') {
                fail(error, i, "expected '.', found " + quoted(text[i]));
                return std::nullopt;
            }
            ++i;
        }
        const std::size_t start = i;
        unsigned value = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            value = std::min(value * 10 + static_cast<unsigned>(text[i] - '0'), 1000u);
            ++i;
        }
        if (i == start) {
            fail(error, i, i < text.size() ? "expected a digit, found " + quoted(text[i]) : "expected a digit");
            return std::nullopt;
        }
        if (value > 255) {
            fail(error, start, std::string(text.substr(start, i - start)) + " is above 255");
            return std::nullopt;
        }
        if (text[start] == '0' && i - start > 1) {
            fail(error, start, "a field with a leading zero is ambiguous");
            return std::nullopt;
        }
    }
    if (i < text.size()) {
        fail(error, i, "unexpected " + quoted(text[i]) + " after the fourth field");
        return std::nullopt;
    }
    std::uint32_t address = 0;
    const std::string copy(text);
    if (!platform::parseDottedQuad(copy.c_str(), address)) {
        fail(error, 0, "not an IPv4 address");
        return std::nullopt;
    }
    return address;
}

std::optional<AddressWithPrefix> parseAddressWithPrefix(std::string_view text, InputError& error)
{
    const std::size_t slash = text.find('/');
    const auto address = parseAddress(text.substr(0, slash), error);
    if (!address)
        return std::nullopt;
    if (slash == std::string_view::npos)
        return AddressWithPrefix{*address, std::nullopt};
    const std::string_view bits = text.substr(slash + 1);
    if (bits.empty() || bits.size() > 2 || !std::all_of(bits.begin(), bits.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c));
        }) || (bits.size() == 2 && bits[0] == '0')) {
        fail(error, slash + 1, "expected the prefix length 0 to 32 after '/'");
        return std::nullopt;
    }
    const int length = std::stoi(std::string(bits));
    if (length > 32) {
        fail(error, slash + 1, "the prefix length " + std::string(bits) + " is above 32");
        return std::nullopt;
    }
    const std::uint32_t mask = length == 0 ? 0 : ~std::uint32_t{0} << (32 - length);
    return AddressWithPrefix{*address, htonl(mask)};
}

std::string describeInputError(std::string_view what, std::string_view text, const InputError& error)
{
    const std::string named = what.empty() ? std::string() : std::string(what) + " ";
    return named + "\"" + escapeControls(text) + "\" column " + std::to_string(error.column) + ": " + error.reason;
}

} // namespace quillmere::cli
