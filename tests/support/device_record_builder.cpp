/*
 * Builds device records for tests through calls that can be chained. The constructor fills in what
 * makes a record look like a discovery reply, and each setter then overwrites one field and
 * returns the same builder. Addresses go through networkOrder() and texts through copyText(), so
 * the limits on both are kept in one place.
 */
#include "tests/support/device_record_builder.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/ipv4.h"
#include "protocol/message.h"

namespace quillmere::test {
namespace {

std::uint32_t networkOrder(const char* dotted)
{
    const auto parsed = platform::networkOrderFromDottedQuad(dotted);
    // Thrown before the setter assigns anything, so a mistyped address in a test fails at once and
    // leaves the record as it was.
    if (!parsed)
        throw std::invalid_argument(std::string("not a dotted quad: ") + dotted);
    return *parsed;
}

void copyText(char (&field)[TextFieldSize], std::string_view text)
{
    // Cleared first, or "Lab" written over the default "Device" would read "Labice". At most
    // TextFieldSize - 1 bytes follow, so the last byte stays zero and ends the text.
    std::fill(std::begin(field), std::end(field), '\0');
    std::copy_n(text.begin(), std::min(text.size(), TextFieldSize - 1), field);
}

} // namespace

RecordBuilder::RecordBuilder(const MacAddress& mac)
{
    std::copy(Magic.begin(), Magic.end(), record_.marker.begin());
    record_.messageType = DiscoveryReply;
    record_.mac = mac;
    record_.productCode = 1;
    copyText(record_.name, "Device");
}

RecordBuilder& RecordBuilder::ip(const char* dotted)
{
    record_.ipAddress = networkOrder(dotted);
    return *this;
}

RecordBuilder& RecordBuilder::subnetMask(const char* dotted)
{
    record_.subnetMask = networkOrder(dotted);
    return *this;
}

RecordBuilder& RecordBuilder::gateway(const char* dotted)
{
    record_.gateway = networkOrder(dotted);
    return *this;
}

RecordBuilder& RecordBuilder::name(std::string_view text)
{
    copyText(record_.name, text);
    return *this;
}

RecordBuilder& RecordBuilder::auxText(std::string_view text)
{
    copyText(record_.auxText, text);
    return *this;
}

RecordBuilder& RecordBuilder::productText(std::string_view text)
{
    copyText(record_.productText, text);
    return *this;
}

RecordBuilder& RecordBuilder::productCode(int code)
{
    // Kept as a signed byte, so codes above 127 turn negative: 200 is stored as -56.
    record_.productCode = static_cast<std::int8_t>(code);
    return *this;
}

RecordBuilder& RecordBuilder::auxCode(std::uint8_t code)
{
    record_.auxCode = code;
    return *this;
}

RecordBuilder& RecordBuilder::messageType(std::uint8_t type)
{
    record_.messageType = type;
    return *this;
}

RecordBuilder deviceRecord(std::uint8_t macLast)
{
    return RecordBuilder({0x00, 0x0A, 0x1B, 0x00, 0x00, macLast});
}

RecordBuilder deviceRecord(const MacAddress& mac)
{
    return RecordBuilder(mac);
}

} // namespace quillmere::test
