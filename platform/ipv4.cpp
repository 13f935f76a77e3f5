/*
 * Converts IPv4 addresses between text and numbers. The host-order parser does the real work,
 * reading fields left to right and reporting the position of the first fault; the network-order
 * and CIDR forms build on it and swap the bytes at the end. Text is accepted only if it is
 * consumed to its last character.
 */
#include "platform/ipv4.h"

#include <algorithm>

#include "platform/text_fault.h"

namespace quillmere::platform {

namespace {

constexpr int Fields = 4;
constexpr unsigned HighestField = 255;
constexpr unsigned MaxPrefixLength = 32;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

std::string dottedQuadFromHostOrder(std::uint32_t address)
{
    std::string text;
    // The highest byte comes first: 0xC0A8010A gives 192, 168, 1 and 10.
    for (int shift = 24; shift >= 0; shift -= 8) {
        text += std::to_string((address >> shift) & 0xFF);
        if (shift > 0)
            text += '.';
    }
    return text;
}

std::string dottedQuadFromNetworkOrder(std::uint32_t address)
{
    return dottedQuadFromHostOrder(toHostOrder(address));
}

std::optional<std::uint32_t> hostOrderFromDottedQuad(std::string_view text, TextFault* fault)
{
    std::uint32_t address = 0;
    std::size_t i = 0;
    for (int field = 0; field < Fields; ++field) {
        if (field > 0) {
            if (i >= text.size())
                return refuse(fault, i, "the address ends after " + std::to_string(field) + " of 4 fields");
            if (text[i] != '.')
                return refuse(fault, i, "expected '.', found " + describeCharacter(text[i]));
            ++i;
        }
        // Kept so that a fault in the field's value points at its first digit, not past its last.
        const std::size_t start = i;
        unsigned value = 0;
        // Clamped so that a long run of digits cannot overflow; it is refused anyway.
        for (; i < text.size() && isDigit(text[i]); ++i)
            value = std::min(value * 10 + static_cast<unsigned>(text[i] - '0'), 1000u);
        if (i == start)
            return refuse(fault, i,
                          i < text.size() ? "expected a digit, found " + describeCharacter(text[i])
                                          : std::string("expected a digit"));
        // The message quotes the text, not `value`, which the clamp holds at 1000 for a field such
        // as 99999.
        if (value > HighestField)
            return refuse(fault, start, std::string(text.substr(start, i - start)) + " is above 255");
        // A single "0" passes; "010" and "00" do not.
        if (text[start] == '0' && i - start > 1)
            return refuse(fault, start, "a field with a leading zero is ambiguous (010 is 8 to some programs)");
        address = address << 8 | value;
    }
    if (i < text.size())
        return refuse(fault, i, "unexpected " + describeCharacter(text[i]) + " after the fourth field");
    return address;
}

std::optional<std::uint32_t> networkOrderFromDottedQuad(std::string_view text, TextFault* fault)
{
    const auto address = hostOrderFromDottedQuad(text, fault);
    if (!address)
        return std::nullopt;
    return toNetworkOrder(*address);
}

std::optional<AddressWithPrefix> addressWithPrefixFromText(std::string_view text, TextFault* fault)
{
    const std::size_t slash = text.find('/');
    // Without a slash, substr takes the whole text. The part starts at 0, so fault positions hold
    // for the full text too.
    const auto address = networkOrderFromDottedQuad(text.substr(0, slash), fault);
    if (!address)
        return std::nullopt;
    if (slash == std::string_view::npos)
        return AddressWithPrefix{*address, std::nullopt};
    const std::string_view bits = text.substr(slash + 1);
    // At most two digits also keeps the sum below from overflowing.
    if (bits.empty() || bits.size() > 2 || !std::all_of(bits.begin(), bits.end(), isDigit))
        return refuse(fault, slash + 1, "expected the prefix length 0 to 32 after '/'");
    if (bits.size() == 2 && bits[0] == '0')
        return refuse(fault, slash + 1, "a prefix length with a leading zero is ambiguous");
    unsigned length = 0;
    for (const char digit : bits)
        length = length * 10 + static_cast<unsigned>(digit - '0');
    if (length > MaxPrefixLength)
        return refuse(fault, slash + 1, "the prefix length " + std::string(bits) + " is above 32");
    // "/24" gives 255.255.255.0. "/0" gives a mask that is present but zero, unlike an address
    // without a slash, which has none.
    return AddressWithPrefix{*address, toNetworkOrder(hostOrderMaskOfPrefix(length))};
}

} // namespace quillmere::platform
