#pragma once

#include <string>

#include <QString>

#include "discovery/profile.h"

namespace quillmere {

// The settings file that the desktop program and the command line share:
// $XDG_CONFIG_HOME (else ~/.config)/Tarq/<application name>.conf. The
// desktop program's file name names it; the command line reads the desktop
// program's.
inline constexpr char SettingsOrganisation[] = "Tarq";
inline constexpr char DesktopProgramName[] = "quillmere";

// A settings file is a few lines; one far larger is not ours to load.
inline constexpr qint64 MaxSettingsFileBytes = 64 * 1024;

// The per-user settings, read and written through QtCore's own INI reader
// and writer, so that both programs read every value alike. The entries of
// section "General" are kept outside any group, which the file shows as
// [General], the section people write by hand; entries an older version kept
// in the group "General" (the file's [%General]) are moved there once.
class SettingsProfile : public Profile {
public:
    explicit SettingsProfile(const QString& applicationName = QString::fromLatin1(DesktopProgramName));

    std::string filePath() const;
    // Why the file cannot be used (too large, unreadable), or empty. While it
    // cannot, reads give their fallback and writes change nothing.
    std::string problem() const;

    unsigned int readInt(const std::string& section, const std::string& entry, unsigned int fallback) override;
    void writeInt(const std::string& section, const std::string& entry, unsigned int value) override;
    std::string readString(const std::string& section, const std::string& entry,
                           const std::string& fallback) override;
    void writeString(const std::string& section, const std::string& entry, const std::string& value) override;

private:
    QString path_;
};

// The password the first exchange carries: the "DefaultPassword" setting,
// else the shipped one.
std::string defaultDevicePassword(Profile& profile);

} // namespace quillmere
