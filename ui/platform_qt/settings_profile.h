#pragma once

#include <string>

#include "discovery/profile.h"

namespace quillmere {

// The per-user settings in the desktop's own store: organisation "Tarq",
// application = the program file's name (Qt's default application name).
class SettingsProfile : public Profile {
public:
    unsigned int readInt(const std::string& section, const std::string& entry, unsigned int fallback) override;
    void writeInt(const std::string& section, const std::string& entry, unsigned int value) override;
    std::string readString(const std::string& section, const std::string& entry,
                           const std::string& fallback) override;
};

// The password the first exchange carries: the "DefaultPassword" setting,
// else the shipped one.
std::string defaultDevicePassword(Profile& profile);

} // namespace quillmere
