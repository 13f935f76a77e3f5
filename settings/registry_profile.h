#pragma once

#include <string>

#include "settings/user_settings.h"

namespace quillmere {

// A value far larger than any setting is not ours to load.
inline constexpr unsigned long MaxRegistryValueBytes = 64 * 1024;

// The settings where a Qt program keeps its own on Windows:
// HKEY_CURRENT_USER\Software\Tarq\<application name>, the entries of section
// "General" as values of that key and those of any other section in a
// subkey named after it. An entry of "General" that is only in the subkey
// "General", where programs that keep one subkey per section put it, is read
// from there. Values are read as Qt writes them (numbers as REG_DWORD, texts
// as REG_SZ with a leading '@' doubled, lists as REG_MULTI_SZ) and as people
// enter them by hand (a number as text, a number read as text).
class RegistryProfile : public UserSettings {
public:
    explicit RegistryProfile(const std::string& applicationName = DesktopProgramName);

    std::string location() const override;
    // The key exists but cannot be read.
    std::string problem() const override;

    unsigned int readInt(const std::string& section, const std::string& entry, unsigned int fallback) override;
    void writeInt(const std::string& section, const std::string& entry, unsigned int value) override;
    std::string readString(const std::string& section, const std::string& entry, const std::string& fallback) override;
    void writeString(const std::string& section, const std::string& entry, const std::string& value) override;

private:
    std::wstring key_; // below HKEY_CURRENT_USER
};

} // namespace quillmere
