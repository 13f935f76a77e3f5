#include "settings/user_settings.h"

#include "protocol/exchanges.h"
#include "protocol/message.h"

namespace quillmere {

std::string defaultDevicePassword(Profile& profile)
{
    return profile.readString(SettingsSection, DefaultPasswordEntry, std::string(ShippedDefaultPassword));
}

std::uint16_t replyPortSetting(Profile& profile)
{
    const unsigned int port = profile.readInt(SettingsSection, ReplyPortEntry, 0);
    return port <= 0xFFFFu && port != DiscoveryPort ? static_cast<std::uint16_t>(port) : 0;
}

} // namespace quillmere
