/*
 * Keeps settings as values under HKEY_CURRENT_USER and opens the key anew for each call, so no
 * handle outlives one. A read goes through find, which looks where writes go and then in the
 * "General" subkey, and query, which fetches the raw bytes. textOf turns those bytes into text and
 * readInt parses that text, so a number is found whether it was stored as a number or typed as
 * text. Writes go through store, which creates the key when it is absent.
 */
#include "settings/registry_profile.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <optional>
#include <vector>

#include <windows.h>

#include "platform/wide_text.h"

namespace quillmere {

namespace {

using platform::utf8Text;
using platform::wideText;

constexpr char RootName[] = "HKEY_CURRENT_USER\\";
constexpr char SoftwareKey[] = "Software\\";

// One value as stored: its type and bytes.
struct StoredValue {
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;
};

// An owned open key, closed when the object goes.
class OpenKey {
public:
    OpenKey() = default;
    ~OpenKey()
    {
        if (key_)
            RegCloseKey(key_);
    }
    // Not copyable, as two owners of one handle would both close it.
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;

    // Call open or create just once per object: each writes over key_ without closing a handle it
    // already holds.
    LSTATUS open(const std::wstring& path, REGSAM access)
    {
        return RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, access, &key_);
    }
    LSTATUS create(const std::wstring& path)
    {
        // Also creates the missing keys along the path, so the first write needs no setup.
        // KEY_SET_VALUE is the one right that store needs.
        return RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key_, nullptr);
    }
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

// Section "General" maps to the key itself, or to its subkey "General" with asSubkey; any other
// section, say "Window", gives key\Window either way.
std::wstring sectionKey(const std::wstring& key, const std::string& section, bool asSubkey)
{
    return section == SettingsSection && !asSubkey ? key : key + L"\\" + wideText(section);
}

std::optional<StoredValue> query(const std::wstring& path, const std::string& entry)
{
    OpenKey key;
    if (key.open(path, KEY_QUERY_VALUE) != ERROR_SUCCESS)
        return std::nullopt;
    const std::wstring name = wideText(entry);
    StoredValue value;
    DWORD size = 0;
    // Without a buffer this call only tells the type and size, so the limit is checked before
    // anything is allocated.
    if (RegQueryValueExW(key.get(), name.c_str(), nullptr, &value.type, nullptr, &size) != ERROR_SUCCESS
        || size > MaxRegistryValueBytes)
        return std::nullopt;
    value.bytes.resize(size);
    // A value that has grown since the first call no longer fits and fails here, which counts as
    // absent.
    if (RegQueryValueExW(key.get(), name.c_str(), nullptr, &value.type, value.bytes.data(), &size) != ERROR_SUCCESS)
        return std::nullopt;
    // The second call sets size to the bytes it really delivered; cutting to it drops leftover
    // zeros if the value shrank in between.
    value.bytes.resize(size);
    return value;
}

// The entry where this profile keeps it, else (for "General") in the subkey.
std::optional<StoredValue> find(const std::wstring& key, const std::string& section, const std::string& entry)
{
    // The place that writes go to comes first, so a newly written value hides an older one in the
    // subkey.
    if (auto value = query(sectionKey(key, section, false), entry))
        return value;
    if (section == SettingsSection)
        return query(sectionKey(key, section, true), entry);
    return std::nullopt;
}

std::wstring wideOf(const StoredValue& value)
{
    // The division rounds down, so an odd byte at the end is left out: five bytes give two
    // characters of two bytes each.
    std::wstring text(value.bytes.size() / sizeof(wchar_t), L'\0');
    std::copy(value.bytes.begin(), value.bytes.begin() + static_cast<long>(text.size() * sizeof(wchar_t)),
              reinterpret_cast<BYTE*>(text.data()));
    return text;
}

// The value as text, as Qt reads it; none for types that hold no text.
std::optional<std::string> textOf(const StoredValue& value)
{
    switch (value.type) {
    case REG_SZ:
    case REG_EXPAND_SZ: {
        // Without a NUL, find gives npos, which min brings down to the text's length, because
        // erase throws for a position past the end. "ab\0c" becomes "ab", and "ab" stays whole.
        std::wstring text = wideOf(value);
        // The terminating NULs that the data may or may not carry.
        text.erase(std::min(text.find(L'\0'), text.size()));
        // Qt doubles a leading '@', which marks its own typed values.
        if (text.starts_with(L"@@"))
            text.erase(0, 1);
        return utf8Text(text);
    }
    case REG_MULTI_SZ: {
        // NUL-separated parts; put back together as the settings file's reader does.
        std::wstring text = wideOf(value);
        // The closing NULs must go before the replacement, or each would turn into a comma:
        // "a\0b\0\0" gives "a,b".
        while (!text.empty() && text.back() == L'\0')
            text.pop_back();
        std::replace(text.begin(), text.end(), L'\0', L',');
        return utf8Text(text);
    }
    case REG_DWORD:
        // The length is checked first because the copy below fills a variable of exactly this
        // size, which longer data would overrun.
        if (value.bytes.size() == sizeof(DWORD)) {
            DWORD number = 0;
            std::copy(value.bytes.begin(), value.bytes.end(), reinterpret_cast<BYTE*>(&number));
            return std::to_string(number);
        }
        return std::nullopt;
    case REG_QWORD:
        if (value.bytes.size() == sizeof(ULONGLONG)) {
            ULONGLONG number = 0;
            std::copy(value.bytes.begin(), value.bytes.end(), reinterpret_cast<BYTE*>(&number));
            return std::to_string(number);
        }
        return std::nullopt;
    default: return std::nullopt;
    }
}

// A failed create or write is not reported to the caller.
void store(const std::wstring& path, const std::string& entry, DWORD type, const BYTE* data, DWORD size)
{
    OpenKey key;
    if (key.create(path) == ERROR_SUCCESS)
        RegSetValueExW(key.get(), wideText(entry).c_str(), 0, type, data, size);
}

} // namespace

RegistryProfile::RegistryProfile(const std::string& applicationName)
    : key_(wideText(std::string(SoftwareKey) + SettingsOrganisation + "\\" + applicationName))
{
}

std::string RegistryProfile::location() const
{
    return RootName + utf8Text(key_);
}

std::string RegistryProfile::problem() const
{
    OpenKey key;
    // KEY_READ includes the right to query values, so a key that opens here also opens for query.
    const LSTATUS status = key.open(key_, KEY_READ);
    // A key that does not exist is no problem: reads then give their fallbacks and the first write
    // creates it.
    if (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND)
        return {};
    return "the registry key " + location()
           + " cannot be read: " + platform::systemErrorText(static_cast<unsigned long>(status));
}

unsigned int RegistryProfile::readInt(const std::string& section, const std::string& entry, unsigned int fallback)
{
    const auto value = find(key_, section, entry);
    if (!value)
        return fallback;
    const auto text = textOf(*value);
    if (!text)
        return fallback;
    unsigned long long number = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), number);
    // The whole text must be one number in range: "12ab" stops before its end, "-1" and an empty
    // text do not parse, and 4294967296 parses but exceeds UINT_MAX. All of them give the
    // fallback.
    if (error != std::errc() || end != text->data() + text->size() || text->empty() || number > UINT_MAX)
        return fallback;
    return static_cast<unsigned int>(number);
}

void RegistryProfile::writeInt(const std::string& section, const std::string& entry, unsigned int value)
{
    const DWORD number = value;
    // Writes go to the main place even if the entry was read from the subkey "General"; the old
    // one stays there, hidden by this one.
    store(sectionKey(key_, section, false), entry, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
}

std::string RegistryProfile::readString(const std::string& section, const std::string& entry,
                                        const std::string& fallback)
{
    const auto value = find(key_, section, entry);
    if (!value)
        return fallback;
    return textOf(*value).value_or(fallback);
}

void RegistryProfile::writeString(const std::string& section, const std::string& entry, const std::string& value)
{
    std::wstring text = wideText(value);
    // Undone by textOf: "@pw" is stored as "@@pw" and read back as "@pw". Without it, a text that
    // itself starts with "@@" would lose a character when read.
    if (text.starts_with(L"@"))
        text.insert(0, 1, L'@');
    // The size is in bytes and counts the closing NUL, so "ab" takes (2 + 1) * 2 = 6.
    store(sectionKey(key_, section, false), entry, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

// settings_profile.cpp defines this function too, so a program links only one of the two.
std::unique_ptr<UserSettings> openUserSettings()
{
    return std::make_unique<RegistryProfile>();
}

} // namespace quillmere
