/*
 * Maps section and entry names to keys in the user's native settings store. Each call opens its
 * own QSettings, so no state is held between calls.
 */
#include "ui/platform_qt/settings_profile.h"

#include <QCoreApplication>
#include <QSettings>

#include "protocol/exchanges.h"

namespace quillmere {

namespace {

QString key(const std::string& section, const std::string& entry)
{
    return QString::fromStdString(section) + QLatin1Char('/') + QString::fromStdString(entry);
}

// QSettings can be neither copied nor moved; returned unnamed, it is built directly in the caller.
QSettings settings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tarq"),
                     QCoreApplication::applicationName());
}

} // namespace

unsigned int SettingsProfile::readInt(const std::string& section, const std::string& entry, unsigned int fallback)
{
    bool ok = false;
    // A missing entry and text such as "abc" both clear ok and give the fallback, while a stored 0
    // is returned as 0.
    const unsigned int value = settings().value(key(section, entry)).toUInt(&ok);
    return ok ? value : fallback;
}

void SettingsProfile::writeInt(const std::string& section, const std::string& entry, unsigned int value)
{
    auto store = settings();
    store.setValue(key(section, entry), value);
    store.sync();
}

std::string SettingsProfile::readString(const std::string& section, const std::string& entry,
                                        const std::string& fallback)
{
    const QVariant value = settings().value(key(section, entry));
    // Only an absent entry gives the fallback; one stored as empty text is valid and comes back
    // empty.
    return value.isValid() ? value.toString().toStdString() : fallback;
}

std::string defaultDevicePassword(Profile& profile)
{
    return profile.readString(SettingsSection, DefaultPasswordEntry, std::string(ShippedDefaultPassword));
}

} // namespace quillmere
