/*
 * Converts a device between a record that owns its texts and a view that borrows them. viewOf
 * copies the plain fields and points its texts into the record, so the record must outlive the
 * view. recordOf goes the other way: it hands the reply's fields to fillRecord, then adds the two
 * adapter addresses itself.
 */
#include "protocol/device_view.h"

#include <algorithm>
#include <cstring>

#include "protocol/message.h"

namespace quillmere {

namespace {

std::string_view fieldText(const char (&field)[TextFieldSize])
{
    return {field, strnlen(field, TextFieldSize)}; // never past the field
}

// A longer text is cut to 254 bytes, so a terminator always fits. Filling the rest with NUL also
// wipes what a longer, earlier text left in the field.
void storeText(char (&field)[TextFieldSize], std::string_view text)
{
    const std::size_t size = std::min(text.size(), TextFieldSize - 1);
    std::copy_n(text.begin(), size, field);
    std::fill(field + size, std::end(field), '\0');
}

} // namespace

DeviceView viewOf(const DeviceRecord& record)
{
    return DeviceView{record.mac,
                      record.productCode,
                      record.auxCode,
                      record.ipAddress,
                      record.subnetMask,
                      record.gateway,
                      fieldText(record.name),
                      fieldText(record.auxText),
                      fieldText(record.productText),
                      record.receivedOn,
                      record.alsoReceivedOn};
}

DeviceRecord recordOf(const DeviceView& device)
{
    // Zeroed first, since fillRecord leaves the reserved byte as it finds it.
    DeviceRecord record{};
    fillRecord(record, device);
    record.receivedOn = device.receivedOn;
    record.alsoReceivedOn = device.alsoReceivedOn;
    return record;
}

void fillRecord(DeviceRecord& record, const DeviceView& device)
{
    std::copy(Magic.begin(), Magic.end(), record.marker.begin());
    record.messageType = DiscoveryReply;
    record.mac = device.mac;
    record.productCode = device.productCode;
    record.auxCode = device.auxCode;
    record.ipAddress = device.ipAddress;
    record.subnetMask = device.subnetMask;
    record.gateway = device.gateway;
    storeText(record.name, device.name);
    storeText(record.auxText, device.auxText);
    storeText(record.productText, device.productText);
}

} // namespace quillmere
