#include "settings/settings_profile.h"

#include <memory>

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
namespace quillmere {

namespace {

// Qt's name for the group that entries outside any group are written under.
constexpr char LegacyGroup[] = "General";

QString key(const std::string& section, const std::string& entry)
{
    const QString name = QString::fromStdString(entry);
    return section == SettingsSection ? name : QString::fromStdString(section) + QLatin1Char('/') + name;
}

QString pathOf(const QString& applicationName)
{
    // Where QSettings keeps a user's settings, without opening the file.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/')
           + QString::fromLatin1(SettingsOrganisation) + QLatin1Char('/') + applicationName + QStringLiteral(".conf");
}

std::unique_ptr<QSettings> settingsAt(const QString& path)
{
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

// Moves the entries of the group "General" out of it, keeping an entry that
// already exists outside (written by hand as the documentation shows).
void moveLegacyEntries(QSettings& settings)
{
    if (!settings.childGroups().contains(QString::fromLatin1(LegacyGroup)))
        return;
    settings.beginGroup(QString::fromLatin1(LegacyGroup));
    const QStringList keys = settings.allKeys();
    QVariantList values;
    for (const QString& name : keys)
        values.append(settings.value(name));
    settings.endGroup();
    for (qsizetype i = 0; i < keys.size(); ++i)
        if (!settings.contains(keys[i]))
            settings.setValue(keys[i], values[i]);
    settings.remove(QString::fromLatin1(LegacyGroup));
    settings.sync();
}

} // namespace

SettingsProfile::SettingsProfile(const QString& applicationName) : path_(pathOf(applicationName))
{
}

std::string SettingsProfile::filePath() const
{
    return path_.toStdString();
}

std::string SettingsProfile::problem() const
{
    // Checked before Qt loads the file, which it does whole.
    const QFileInfo file(path_);
    if (!file.exists())
        return {};
    if (!file.isFile())
        return "the settings file " + filePath() + " is not a file";
    if (file.size() > MaxSettingsFileBytes)
        return "the settings file " + filePath() + " is larger than " + std::to_string(MaxSettingsFileBytes / 1024)
               + " KiB, far more than settings take; it is not read";
    if (!file.isReadable())
        return "the settings file " + filePath() + " cannot be read";
    return {};
}

unsigned int SettingsProfile::readInt(const std::string& section, const std::string& entry, unsigned int fallback)
{
    if (!problem().empty())
        return fallback;
    auto settings = settingsAt(path_);
    moveLegacyEntries(*settings);
    bool ok = false;
    const unsigned int value = settings->value(key(section, entry)).toUInt(&ok);
    return ok ? value : fallback;
}

void SettingsProfile::writeInt(const std::string& section, const std::string& entry, unsigned int value)
{
    if (!problem().empty())
        return;
    auto settings = settingsAt(path_);
    moveLegacyEntries(*settings);
    settings->setValue(key(section, entry), value);
    settings->sync();
}

std::string SettingsProfile::readString(const std::string& section, const std::string& entry,
                                        const std::string& fallback)
{
    if (!problem().empty())
        return fallback;
    auto settings = settingsAt(path_);
    moveLegacyEntries(*settings);
    const QVariant value = settings->value(key(section, entry));
    if (!value.isValid())
        return fallback;
    // Qt reads a value with a comma outside quotes as a list of its parts;
    // put back together, "pa,ss" is the password written.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(',')).toStdString();
    return value.toString().toStdString();
}

void SettingsProfile::writeString(const std::string& section, const std::string& entry, const std::string& value)
{
    if (!problem().empty())
        return;
    auto settings = settingsAt(path_);
    moveLegacyEntries(*settings);
    settings->setValue(key(section, entry), QString::fromStdString(value));
    settings->sync();
}

std::unique_ptr<UserSettings> openUserSettings()
{
    return std::make_unique<SettingsProfile>();
}

} // namespace quillmere
