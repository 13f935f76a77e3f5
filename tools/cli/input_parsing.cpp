#include "tools/cli/input_parsing.h"

#include <algorithm>
#include <cctype>

#include "discovery/device_text.h"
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

std::optional<MacAddress> parseMac(std::string_view text, InputError& error)
{
    MacAddress mac{};
    char separator = '\0';
    std::size_t i = 0;
    for (std::size_t octet = 0; octet < mac.size(); ++octet) {
        if (octet > 0) {
            if (i >= text.size()) {
                fail(error, i, "the MAC ends after " + std::to_string(octet) + " of 6 pairs");
                return std::nullopt;
            }
            const char c = text[i];
            if ((c != ':' && c != '-') || (separator != '\0' && c != separator)) {
                fail(error, i, separator ? std::string("expected '") + separator + "', found " + quoted(c)
                                         : "expected ':' or '-', found " + quoted(c));
                return std::nullopt;
            }
            separator = c;
            ++i;
        }
        int value = 0;
        for (int digit = 0; digit < 2; ++digit, ++i) {
            if (i >= text.size()) {
                fail(error, i, "the MAC ends in the middle of a pair");
                return std::nullopt;
            }
            const int nibble = hexValue(text[i]);
            if (nibble < 0) {
                fail(error, i, "expected a hexadecimal digit, found " + quoted(text[i]));
                return std::nullopt;
            }
            value = value * 16 + nibble;
        }
        mac[octet] = static_cast<std::uint8_t>(value);
    }
    if (i < text.size()) {
        fail(error, i, "unexpected " + quoted(text[i]) + " after the sixth pair");
        return std::nullopt;
    }
    return mac;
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

std::string describeInputError(std::string_view what, std::string_view text, const InputError& error)
{
    const std::string named = what.empty() ? std::string() : std::string(what) + " ";
    return named + "\"" + escapeControls(text) + "\" column " + std::to_string(error.column) + ": " + error.reason;
}

} // namespace quillmere::cli
