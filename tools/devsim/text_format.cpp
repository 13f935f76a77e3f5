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

} // namespace quillmere::devsim
