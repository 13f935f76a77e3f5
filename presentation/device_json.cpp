/*
 * Writes devices as JSON in two ways. deviceJson and deviceListJson build nlohmann values, which
 * jsonText prints; writeDeviceListJson composes the text by hand from DeviceView and streams it in
 * chunks, without building a JSON tree. The two ways share the keys, their order, the two-space
 * indent and the ASCII-only escaping, so a change to one has to be made in the other.
 */
#include "presentation/device_json.h"

#include <charconv>
#include <cstdint>
#include <iterator>
#include <cstdio>
#include <string>

#include "platform/ipv4.h"
#include "presentation/device_text.h"

namespace quillmere {

namespace {

std::string addressOrEmpty(std::uint32_t address)
{
    return address == 0 ? std::string() : platform::dottedQuadFromNetworkOrder(address);
}

constexpr int Indent = 2;
constexpr bool AsciiOnly = true;

// A string as jsonText writes it: ASCII only, as nlohmann's dump escapes it.
void appendJsonString(std::string& out, std::string_view utf8)
{
    out += '"';
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        std::uint32_t codepoint = lead;
        std::size_t length = 1;
        // Tested from the longest form down, since a four-byte lead also passes the lower limits.
        // A byte below 0xC0, a stray continuation byte included, is taken as a code point of its
        // own.
        if (lead >= 0xF0) {
            length = 4;
            codepoint = lead & 0x07u;
        } else if (lead >= 0xE0) {
            length = 3;
            codepoint = lead & 0x0Fu;
        } else if (lead >= 0xC0) {
            length = 2;
            codepoint = lead & 0x1Fu;
        }
        if (i + length > utf8.size()) { // not from deviceTextUtf8: kept byte by byte
            length = 1;
            codepoint = lead;
        }
        for (std::size_t k = 1; k < length; ++k)
            codepoint = codepoint << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
        // Advanced before the switch, because the short escapes continue straight with the next
        // character.
        i += length;
        char escaped[16];
        switch (codepoint) {
        case '"': out += "\\\""; continue;
        case '\\': out += "\\\\"; continue;
        case '\b': out += "\\b"; continue;
        case '\f': out += "\\f"; continue;
        case '\n': out += "\\n"; continue;
        case '\r': out += "\\r"; continue;
        case '\t': out += "\\t"; continue;
        default: break;
        }
        if (codepoint >= 0x20 && codepoint < 0x7F) {
            out += static_cast<char>(codepoint);
        } else if (codepoint <= 0xFFFF) {
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(codepoint));
            out += escaped;
        } else {
            const std::uint32_t above = codepoint - 0x10000;
            std::snprintf(escaped, sizeof escaped, "\\u%04x\\u%04x", static_cast<unsigned>(0xD800 + (above >> 10)),
                          static_cast<unsigned>(0xDC00 + (above & 0x3FF)));
            out += escaped;
        }
    }
    out += '"';
}

// One device as deviceJson gives it, at the depth of a list's element.
void appendDeviceJson(std::string& out, const DeviceView& device)
{
    // Keys are copied without escaping, so they must be plain ASCII with no quote or backslash.
    // The last member has to pass last, or a comma would stand before the closing brace.
    const auto text = [&](std::string_view key, std::string_view utf8, bool last = false) {
        out += "    \"";
        out += key;
        out += "\": ";
        appendJsonString(out, utf8);
        out += last ? "\n" : ",\n";
    };
    const auto number = [&](std::string_view key, unsigned value) {
        char digits[16];
        // to_chars writes no terminator, so the end pointer marks the length. Sixteen characters
        // are ample for the ten digits of a 32-bit value.
        const auto end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
        out += "    \"";
        out += key;
        out += "\": ";
        out.append(digits, end);
        // The comma is unconditional, so a number cannot be the object's last member.
        out += ",\n";
    };
    out += "  {\n";
    text("ip", platform::dottedQuadFromNetworkOrder(device.ipAddress));
    text("mac", macText(device.mac));
    text("name", deviceTextUtf8(device.name));
    text("product", deviceTextUtf8(productName(device)));
    number("productCode", static_cast<std::uint8_t>(device.productCode));
    number("auxCode", device.auxCode);
    text("auxText", deviceTextUtf8(device.auxText));
    text("productText", deviceTextUtf8(device.productText));
    text("subnetMask", platform::dottedQuadFromNetworkOrder(device.subnetMask));
    text("gateway", platform::dottedQuadFromNetworkOrder(device.gateway));
    text("adapter", addressOrEmpty(device.receivedOn));
    text("otherAdapter", addressOrEmpty(device.alsoReceivedOn), true);
    // No newline here: the list writer adds a comma and newline, or a newline alone after the last
    // device.
    out += "  }";
}

// What the list writer gathers before it hands text to the stream: each
// character put on its own costs a call through every stream layer.
constexpr std::size_t WriteChunk = 64 * 1024;

} // namespace

nlohmann::ordered_json deviceJson(const DeviceRecord& record)
{
    // The product name can be null, which becomes an empty string below rather than a JSON null.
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
    // Made an array explicitly, so that no devices give [] and not null.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const DeviceRecord& device : devices)
        list.push_back(deviceJson(device));
    return list;
}

void writeDeviceListJson(std::ostream& out, std::span<const DeviceView> devices)
{
    // An empty list is a bare [] as dump prints it, not brackets on two lines.
    if (devices.empty()) {
        out << "[]\n";
        return;
    }
    std::string text = "[\n";
    // The text is flushed once it reaches one chunk, so twice that leaves room for the device that
    // crosses the mark without growing the buffer.
    text.reserve(WriteChunk * 2);
    for (std::size_t i = 0; i < devices.size(); ++i) {
        appendDeviceJson(text, devices[i]);
        text += i + 1 < devices.size() ? ",\n" : "\n";
        if (text.size() >= WriteChunk) {
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
            text.clear();
        }
    }
    // Written after the loop whether or not the last flush emptied the text, so the closing
    // bracket goes out in either case.
    text += "]\n";
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::string jsonText(const nlohmann::ordered_json& value)
{
    // dump throws on invalid UTF-8 with its default error handling, so strings have to be decoded
    // before they get here.
    return value.dump(Indent, ' ', AsciiOnly) + "\n";
}

} // namespace quillmere
