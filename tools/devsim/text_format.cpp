#include "tools/devsim/text_format.h"

#include <cstdio>

#include "platform/socket.h"

namespace quillmere::devsim {

std::string macText(const MacAddress& mac)
{
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3], mac[4],
                  mac[5]);
    return text;
}

std::string dottedQuad(std::uint32_t networkOrderAddress)
{
    char text[16];
    return platform::formatDottedQuad(networkOrderAddress, text);
}

} // namespace quillmere::devsim
