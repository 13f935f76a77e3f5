#pragma once

#include <string>

namespace quillmere {

inline constexpr char SettingsSection[] = "General";
inline constexpr char LastAdapterEntry[] = "LastAdapter";
// 1 when "All adapters" was chosen last. Kept apart from LastAdapter, which
// then keeps the single adapter chosen before: a reader of LastAdapter alone
// is proposed a real adapter, never a marker value.
inline constexpr char AllAdaptersEntry[] = "SearchAllAdapters";
inline constexpr char DefaultPasswordEntry[] = "DefaultPassword";
// The local UDP port the requests go out from and the replies come back to;
// absent or 0: one the system picks, as without the setting.
inline constexpr char ReplyPortEntry[] = "ReplyPort";
// How long a search waits for a new device before it ends, in milliseconds
// (the command line's --quiet-wait); absent or 0: the engine's own second.
inline constexpr char QuietWaitEntry[] = "QuietWait";

// The per-user settings store the engine reads its settings from; the
// programs back it with the settings file or the registry (user_settings.h),
// the tests with their own. The entries here are the engine's; each window
// keeps its own entries with it.
class Profile {
public:
    virtual ~Profile() = default;
    virtual unsigned int readInt(const std::string& section, const std::string& entry, unsigned int fallback) = 0;
    virtual void writeInt(const std::string& section, const std::string& entry, unsigned int value) = 0;
    virtual std::string readString(const std::string& section, const std::string& entry,
                                   const std::string& fallback) = 0;
    virtual void writeString(const std::string& section, const std::string& entry, const std::string& value) = 0;
};

} // namespace quillmere
