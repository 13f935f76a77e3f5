/*
 * Turns a MAC into text and text back into a MAC. parseMac only chooses among the three accepted
 * forms, by counting the leading hexadecimal digits; parseHexGroups then checks the whole text
 * from its start, so a wrong choice can only lead to a refusal. Each refusal passes on the index
 * where reading stopped and a message worded for the form chosen.
 */
#include "protocol/mac_address.h"

#include <cstdio>

namespace quillmere {

namespace {

using platform::describeCharacter;
using platform::refuse;
using platform::TextFault;

constexpr std::size_t Digits = 12;

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isHexDigit(std::string_view text, std::size_t index)
{
    // The bounds test comes first, so the counting loop in parseMac stops at the text's end.
    return index < text.size() && hexValue(text[index]) >= 0;
}

// Twelve hexadecimal digits in groups of `groupDigits`, the groups joined by
// one separator from `separators`, the same one throughout.
std::optional<MacAddress> parseHexGroups(std::string_view text, std::size_t groupDigits, std::string_view separators,
                                         TextFault* fault)
{
    const std::size_t groups = Digits / groupDigits;
    const char* const unit = groupDigits == 2 ? "pairs" : groupDigits == 4 ? "groups" : "digits";
    std::array<int, Digits> nibbles{};
    char separator = '\0';
    std::size_t i = 0;
    for (std::size_t group = 0; group < groups; ++group) {
        if (group > 0) {
            if (i >= text.size())
                return refuse(fault, i,
                              "the MAC ends after " + std::to_string(group) + " of " + std::to_string(groups) + " "
                                  + unit);
            const char c = text[i];
            // The first separator found binds the later ones: "00:0A-1B" is refused at index 5,
            // where only ':' is still accepted.
            if (separators.find(c) == std::string_view::npos || (separator != '\0' && c != separator)) {
                std::string expected = separator ? std::string("'") + separator + "'" : std::string();
                for (std::size_t k = 0; !separator && k < separators.size(); ++k)
                    expected += (k ? " or '" : "'") + std::string(1, separators[k]) + "'";
                return refuse(fault, i, "expected " + expected + ", found " + describeCharacter(c));
            }
            separator = c;
            ++i;
        }
        for (std::size_t digit = 0; digit < groupDigits; ++digit, ++i) {
            if (i >= text.size())
                return refuse(fault, i,
                              groupDigits == Digits ? "the MAC ends after " + std::to_string(digit) + " of 12 digits"
                                                    : std::string("the MAC ends in the middle of a ")
                                                          + (groupDigits == 2 ? "pair" : "group"));
            const int nibble = hexValue(text[i]);
            if (nibble < 0)
                return refuse(fault, i, "expected a hexadecimal digit, found " + describeCharacter(text[i]));
            // Separators take no place in the array, so all forms fill it alike: in
            // "001A.2B3C.4D5E" the '3' is digit 2 of group 1 and lands at 1 * 4 + 2 = 6.
            nibbles[group * groupDigits + digit] = nibble;
        }
    }
    if (i < text.size())
        return refuse(fault, i, "unexpected " + describeCharacter(text[i]) + " after the MAC's last digit");
    MacAddress mac{};
    // Two digits make an octet, the high one first: 1 and 11, from "1B", give 1 * 16 + 11 = 27.
    for (std::size_t octet = 0; octet < mac.size(); ++octet)
        mac[octet] = static_cast<std::uint8_t>(nibbles[2 * octet] * 16 + nibbles[2 * octet + 1]);
    return mac;
}

} // namespace

std::string macText(const MacAddress& mac)
{
    // Six pairs and five colons are 17 characters, plus the terminator.
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    return text;
}

std::optional<MacAddress> parseMac(std::string_view text, TextFault* fault)
{
    // The form is told by the first character after the leading digits.
    std::size_t digits = 0;
    while (isHexDigit(text, digits))
        ++digits;
    if (digits == 4 && digits < text.size() && text[digits] == '.')
        return parseHexGroups(text, 4, ".", fault);
    // Three or more digits cannot begin a pair, so the text is read as one run; "001:" is then
    // refused at index 3 for want of a digit.
    if (digits > 2)
        return parseHexGroups(text, Digits, "", fault);
    // Text with no leading digit comes here too; empty text is refused at index 0 as ending inside
    // a pair.
    return parseHexGroups(text, 2, ":-", fault);
}

} // namespace quillmere
