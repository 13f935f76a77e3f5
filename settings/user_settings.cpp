/*
 * Turns stored entries into values the engine can use, replacing those that are absent or out of
 * range. applyQuietWaitSetting changes the shared timing() without taking a lock.
 */
#include "settings/user_settings.h"

#include <algorithm>

#include "protocol/message.h"
#include "protocol/timing.h"

namespace quillmere {

std::string defaultDevicePassword(Profile& profile)
{
    return profile.readString(SettingsSection, DefaultPasswordEntry, std::string(ShippedDefaultPassword));
}

std::uint16_t replyPortSetting(Profile& profile)
{
    const unsigned int port = profile.readInt(SettingsSection, ReplyPortEntry, 0);
    // The range is checked before the cast, which would otherwise turn 65616 into port 80.
    return port <= 0xFFFFu && port != DiscoveryPort ? static_cast<std::uint16_t>(port) : 0;
}

std::optional<std::chrono::milliseconds> quietWaitSetting(Profile& profile)
{
    const unsigned int ms = profile.readInt(SettingsSection, QuietWaitEntry, 0);
    if (ms == 0)
        return std::nullopt;
    // A wait written by hand beyond the bounds means "as short" or "as long as may be".
    const auto longest = static_cast<unsigned int>(LongestQuietWait.count());
    // With the bounds of 50 and 60000 ms, 5 becomes 50 and 70000 becomes 60000.
    return std::max(ShortestQuietWait, std::chrono::milliseconds(std::min(ms, longest)));
}

void storeQuietWaitSetting(Profile& profile, std::chrono::milliseconds wait)
{
    // Clamping stores a wait of 0 as 50, since a stored 0 would read back as no setting.
    profile.writeInt(SettingsSection, QuietWaitEntry,
                     static_cast<unsigned int>(std::clamp(wait, ShortestQuietWait, LongestQuietWait).count()));
}

void applyQuietWaitSetting(Profile& profile)
{
    if (const auto wait = quietWaitSetting(profile))
        timing().quietWait = *wait;
}

} // namespace quillmere
