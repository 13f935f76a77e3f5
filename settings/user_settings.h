#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "settings/profile.h"

namespace quillmere {

// The desktop program's per-user settings as the command line uses them:
// a Profile that also says where it lives and why it cannot be used. Its
// settings file on Linux, its registry key on Windows.
class UserSettings : public Profile {
public:
    // Where the settings live, as a message names it.
    virtual std::string location() const = 0;
    // Why the settings cannot be used, or empty. While they cannot, reads
    // give their fallback and writes change nothing.
    virtual std::string problem() const = 0;
};

inline constexpr char SettingsOrganisation[] = "Tarq";
inline constexpr char DesktopProgramName[] = "quillmere";

// The desktop program's settings of the user running this.
std::unique_ptr<UserSettings> openUserSettings();

// The password the first exchange carries: the "DefaultPassword" setting,
// else the shipped one.
std::string defaultDevicePassword(Profile& profile);

// The "ReplyPort" setting: the port, or 0 when it is absent or no port
// (above 65535, or the devices' own 2362, where our own requests would come
// back).
std::uint16_t replyPortSetting(Profile& profile);

// The "QuietWait" setting, brought within ShortestQuietWait and
// LongestQuietWait; none when it is absent or 0.
std::optional<std::chrono::milliseconds> quietWaitSetting(Profile& profile);
void storeQuietWaitSetting(Profile& profile, std::chrono::milliseconds wait);
// Puts the setting, when there is one, into the engine's timing(); before the
// worker starts.
void applyQuietWaitSetting(Profile& profile);

} // namespace quillmere
