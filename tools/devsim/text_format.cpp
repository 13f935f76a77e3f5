#include "tools/devsim/text_format.h"

#include "discovery/device_text.h"
#include "platform/socket.h"

namespace quillmere::devsim {

std::string macText(const MacAddress& mac)
{
    char text[MacTextSize];
    return quillmere::macText(mac, text);
}

std::string dottedQuad(std::uint32_t networkOrderAddress)
{
    char text[16];
    return platform::formatDottedQuad(networkOrderAddress, text);
}

std::string hexText(std::span<const std::uint8_t> bytes)
{
    constexpr char Digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        text += Digits[byte >> 4];
        text += Digits[byte & 0x0F];
    }
    return text;
}

} // namespace quillmere::devsim
