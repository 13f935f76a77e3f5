/*
 * Turns device records into JSON objects, gathers them into an array, and serialises a JSON value
 * to indented text. The ordered JSON type keeps the keys in the order written here. Texts that
 * come from a device pass through decodeDeviceField before they enter the JSON.
 */
#include "discovery/device_json.h"

#include <cstdint>
#include <string>

#include "discovery/device_text.h"
#include "platform/ipv4.h"

namespace quillmere {

namespace {

std::string addressOrEmpty(std::uint32_t address)
{
    return address == 0 ? std::string() : platform::dottedQuadFromNetworkOrder(address);
}

} // namespace

nlohmann::ordered_json deviceJson(const DeviceRecord& record)
{
    // Null when the record's marker does not match; the product is then written as an empty
    // string.
    const char* product = productName(record);
    return {
        {"ip", platform::dottedQuadFromNetworkOrder(record.ipAddress)},
        {"mac", macText(record.mac)},
        {"name", decodeDeviceField(record.name, TextFieldSize)},
        {"product", product ? decodeDeviceField(product, TextFieldSize) : std::string()},
        // The byte the device sent (0..255).
        {"productCode", static_cast<std::uint8_t>(record.productCode)},
        {"auxCode", record.auxCode},
        {"auxText", decodeDeviceField(record.auxText, TextFieldSize)},
        {"productText", decodeDeviceField(record.productText, TextFieldSize)},
        {"subnetMask", platform::dottedQuadFromNetworkOrder(record.subnetMask)},
        {"gateway", platform::dottedQuadFromNetworkOrder(record.gateway)},
        // The local address the reply came in on, and another one the same
        // MAC answered on too; "" when unknown or none.
        {"adapter", addressOrEmpty(record.receivedOn)},
        {"otherAdapter", addressOrEmpty(record.alsoReceivedOn)},
    };
}

nlohmann::ordered_json deviceListJson(std::span<const DeviceRecord> devices)
{
    // Made an array explicitly, because a default-constructed value is null and an empty device
    // list would print as null instead of [].
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const DeviceRecord& device : devices)
        list.push_back(deviceJson(device));
    return list;
}

std::string jsonText(const nlohmann::ordered_json& value)
{
    constexpr int Indent = 2;
    constexpr bool AsciiOnly = true;
    return value.dump(Indent, ' ', AsciiOnly) + "\n";
}

} // namespace quillmere
