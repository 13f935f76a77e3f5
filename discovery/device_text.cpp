/*
 * Gives readable text for a device: its MAC as six upper-case hex pairs, and a product name. The
 * name is the device's own product text if it sent one, else the table entry for its code, else
 * "Unknown". The result may point into the record, so it must not be used after the record is
 * gone.
 */
#include "discovery/device_text.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "protocol/message.h"

namespace quillmere {

namespace {

// Model names by product code; 8 and 12 are one model, and so are 9 and 13.
constexpr std::array<const char*, 17> ProductNames = {
    "Unknown",
    "Tarq NB-100 Network Bridge",
    "Tarq NB-200 Network Bridge",
    "Tarq PS-1 Print Server",
    "Tarq PS-4 Print Server",
    "Tarq SC-8 Serial Console",
    "Tarq SC-16 Serial Console",
    "Tarq IO-24 I/O Controller",
    "Tarq CAM-1 Network Camera",
    "Tarq VS-2 Video Server",
    "Tarq AP-54 Access Point",
    "Tarq SW-8 Managed Switch",
    "Tarq CAM-1 Network Camera",
    "Tarq VS-2 Video Server",
    "Tarq TS-2 Terminal Server",
    "Tarq PW-8 Power Controller",
    "Tarq EN-1 Environment Monitor",
};

} // namespace

// The caller's buffer must hold MacTextSize characters; it is returned so that the call can stand
// inside an expression.
char* macText(const MacAddress& mac, char* buffer)
{
    std::snprintf(buffer, MacTextSize, "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3], mac[4],
                  mac[5]);
    return buffer;
}

const char* productName(const DeviceRecord& record)
{
    // Compared as unsigned bytes, because a plain char may be signed and a value from 0x80 up
    // would then never match.
    if (!std::equal(Magic.begin(), Magic.end(), record.marker.begin(),
                    [](std::uint8_t magic, char marker) { return magic == static_cast<std::uint8_t>(marker); }))
        return nullptr;
    if (record.productText[0] != '\0')
        return record.productText;
    // Codes 0 to 16 index the table; a negative one, or 17 and up, falls through to the first
    // name.
    if (record.productCode >= 0 && record.productCode < static_cast<int>(ProductNames.size()))
        return ProductNames[static_cast<std::size_t>(record.productCode)];
    return ProductNames[0];
}

} // namespace quillmere
