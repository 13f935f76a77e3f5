#pragma once

#include <string>

#include <QString>

#include "settings/user_settings.h"

namespace quillmere {

// A settings file is a few lines; one far larger is not ours to load.
inline constexpr qint64 MaxSettingsFileBytes = 64 * 1024;

// The settings file that the desktop program and the command line share:
// $XDG_CONFIG_HOME (else ~/.config)/Tarq/<application name>.conf. The
// desktop program's file name names it; the command line reads the desktop
// program's. Read and written through QtCore's own INI reader
// and writer, so that both programs read every value alike. The entries of
// section "General" are kept outside any group, which the file shows as
// [General], the section people write by hand; entries an older version kept
// in the group "General" (the file's [%General]) are moved there once.
class SettingsProfile : public UserSettings {
public:
    explicit SettingsProfile(const QString& applicationName = QString::fromLatin1(DesktopProgramName));

    std::string filePath() const;
    std::string location() const override { return filePath(); }
    // The file is too large, not a file or unreadable.
    std::string problem() const override;

    unsigned int readInt(const std::string& section, const std::string& entry, unsigned int fallback) override;
    void writeInt(const std::string& section, const std::string& entry, unsigned int value) override;
    std::string readString(const std::string& section, const std::string& entry, const std::string& fallback) override;
    void writeString(const std::string& section, const std::string& entry, const std::string& value) override;

private:
    QString path_;
};

} // namespace quillmere
