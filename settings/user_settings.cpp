#include "settings/user_settings.h"

#include "protocol/exchanges.h"

namespace quillmere {

std::string defaultDevicePassword(Profile& profile)
{
    return profile.readString(SettingsSection, DefaultPasswordEntry, std::string(ShippedDefaultPassword));
}

} // namespace quillmere
