#include "discovery/device_page.h"

#include "platform/socket.h"

namespace quillmere {

std::string devicePageUrl(std::uint32_t address)
{
    char dottedQuad[16];
    return std::string("http://") + platform::formatDottedQuad(address, dottedQuad);
}

} // namespace quillmere
