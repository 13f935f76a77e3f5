// The desktop program's registry key as the command line reads it on
// Windows: values as Qt writes them and as people enter them with regedit or
// reg add, the older per-section layout, and what it writes.
#include "settings/registry_profile.h"

#include <cstdint>
#include <string>
#include <vector>

#include <windows.h>

#include <gtest/gtest.h>

#include "platform/wide_text.h"

namespace quillmere {
namespace {

using platform::wideText;

// Gives tests raw access to the key beside RegistryProfile, so that values can be planted without
// its writing code and its writes checked without its reading code. The key's name is the same for
// all tests of one process, so the deletion in TearDown also keeps one test's values out of the
// next.
class RegistryProfileTest : public testing::Test {
protected:
    // A key of this test's own, so that nothing of a real profile is touched.
    const std::string application = "quillmere-test-" + std::to_string(GetCurrentProcessId());
    // Built from `application`, so it has to stay declared after it.
    const std::wstring key = wideText("Software\\Tarq\\" + application);

    // Takes the subkeys along, and runs even when a fatal assertion has ended the test body.
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str()); }

    void setRaw(const std::wstring& subkey, const std::string& name, DWORD type, const void* data, std::size_t size)
    {
        // Creates the subkey if it is not there yet. A failed assertion here returns from this
        // helper only, and the calling test goes on.
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, subkey.c_str(), wideText(name).c_str(), type, data,
                                  static_cast<DWORD>(size)),
                  ERROR_SUCCESS);
    }
    void setRaw(const std::string& name, DWORD type, const std::wstring& text)
    {
        // The size is in bytes and adds no NUL, so L"site" is stored as 8 bytes and the
        // five-character form with its NUL as 10.
        setRaw(key, name, type, text.data(), text.size() * sizeof(wchar_t));
    }
    // What is stored, as its type and its text or number.
    std::pair<DWORD, std::wstring> raw(const std::string& name)
    {
        DWORD type = 0;
        std::vector<BYTE> data(256);
        DWORD size = static_cast<DWORD>(data.size());
        // RegGetValueW adds a terminating NUL to string data stored without one, which the
        // std::wstring made below relies on to find the end.
        RegGetValueW(HKEY_CURRENT_USER, key.c_str(), wideText(name).c_str(), RRF_RT_ANY, &type, data.data(), &size);
        if (type == REG_DWORD)
            return {type, std::to_wstring(*reinterpret_cast<DWORD*>(data.data()))};
        return {type, std::wstring(reinterpret_cast<wchar_t*>(data.data()))};
    }
};

struct TextCase {
    const char* what;
    DWORD type;
    std::wstring stored; // as the registry holds it, without a terminating NUL unless given
    std::string readAsText;
    unsigned int readAsNumber; // 7: the fallback
};

TEST_F(RegistryProfileTest, ReadsValuesAsQtAndPeopleStoreThem)
{
    const TextCase cases[] = {
        {"plain text", REG_SZ, std::wstring(L"site\0", 5), "site", 7},
        {"without its NUL", REG_SZ, L"site", "site", 7},
        {"Qt's doubled '@'", REG_SZ, std::wstring(L"@@at\0", 5), "@at", 7},
        {"beyond Latin-1", REG_SZ, L"caf\u00E9 \u20AC \U0001F600", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", 7},
        {"not expanded", REG_EXPAND_SZ, std::wstring(L"%TEMP%\0", 7), "%TEMP%", 7},
        {"a list, put back together", REG_MULTI_SZ, std::wstring(L"a\0b\0\0", 5), "a,b", 7},
        {"a number as text", REG_SZ, std::wstring(L"167772162\0", 10), "167772162", 167772162},
        {"the largest number", REG_SZ, L"4294967295", "4294967295", 4294967295u},
        {"a number too large", REG_SZ, L"4294967296", "4294967296", 7},
        {"not quite a number", REG_SZ, L"12x", "12x", 7},
        {"no text at all", REG_SZ, L"", "", 7},
    };
    // One profile serves all rows, so each read has to see the value just stored over the previous
    // one.
    RegistryProfile profile(application);
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.what);
        setRaw("Value", c.type, c.stored);
        EXPECT_EQ(profile.readString(SettingsSection, "Value", "fallback"), c.readAsText);
        EXPECT_EQ(profile.readInt(SettingsSection, "Value", 7), c.readAsNumber);
    }

    const DWORD dword = 167772162;
    setRaw(key, "Value", REG_DWORD, &dword, sizeof dword);
    EXPECT_EQ(profile.readInt(SettingsSection, "Value", 7), 167772162u);
    EXPECT_EQ(profile.readString(SettingsSection, "Value", "fallback"), "167772162");
    // Does not fit 32 bits; cutting it down would give 0 instead of the fallback.
    const std::uint64_t qword = 1ull << 40;
    setRaw(key, "Value", REG_QWORD, &qword, sizeof qword);
    EXPECT_EQ(profile.readInt(SettingsSection, "Value", 7), 7u);
    const BYTE binary[] = {1, 2, 3};
    setRaw(key, "Value", REG_BINARY, binary, sizeof binary);
    EXPECT_EQ(profile.readString(SettingsSection, "Value", "fallback"), "fallback");
    // Counted in wchar_t, two bytes each on Windows, so the data stored is twice
    // MaxRegistryValueBytes bytes.
    const std::wstring huge(MaxRegistryValueBytes, L'p');
    setRaw("Value", REG_SZ, huge);
    EXPECT_EQ(profile.readString(SettingsSection, "Value", "fallback"), "fallback");
    EXPECT_EQ(profile.readString(SettingsSection, "Absent", "fallback"), "fallback");
}

TEST_F(RegistryProfileTest, FindsGeneralInItsOwnSubkeyWhenOnlyThereAndOtherSectionsInTheirs)
{
    RegistryProfile profile(application);
    EXPECT_EQ(profile.location(), "HKEY_CURRENT_USER\\Software\\Tarq\\" + application);
    EXPECT_EQ(profile.problem(), ""); // no key yet is no problem

    const DWORD older = 167772162;
    // Nothing is stored directly under the key yet, so the read has to fall back to the General
    // subkey.
    setRaw(key + L"\\General", LastAdapterEntry, REG_DWORD, &older, sizeof older);
    EXPECT_EQ(profile.readInt(SettingsSection, LastAdapterEntry, 0), 167772162u);
    profile.writeInt(SettingsSection, LastAdapterEntry, 0xC0A8010Au);
    EXPECT_EQ(profile.readInt(SettingsSection, LastAdapterEntry, 0), 0xC0A8010Au);
    // raw looks directly under the key, so the new value went there and not into General, and the
    // read above shows that it wins over the older one. 0xC0A8010A is 3232235786.
    EXPECT_EQ(raw(LastAdapterEntry), std::make_pair(DWORD(REG_DWORD), std::wstring(L"3232235786")));

    profile.writeString("Window", "Place", "1,2,3,4");
    EXPECT_EQ(profile.readString("Window", "Place", ""), "1,2,3,4");
    // The same name under another section must not be found here.
    EXPECT_EQ(profile.readString(SettingsSection, "Place", "none"), "none");
}

TEST_F(RegistryProfileTest, WritesTextAsQtDoesAndReadsItBack)
{
    RegistryProfile profile(application);
    // "@String(w)" looks like Qt's own notation for an encoded value and must still come back as
    // text, the empty string must not turn into the fallback, and the comma must not split the
    // text into a list.
    for (const char* text : {"plain", "@String(w)", "caf\xC3\xA9 \xF0\x9F\x98\x80", "", "a,b; c"}) {
        SCOPED_TRACE(text);
        profile.writeString(SettingsSection, DefaultPasswordEntry, text);
        EXPECT_EQ(profile.readString(SettingsSection, DefaultPasswordEntry, "fallback"), text);
        EXPECT_EQ(defaultDevicePassword(profile), text);
    }
    EXPECT_EQ(raw(DefaultPasswordEntry).first, DWORD(REG_SZ));
    profile.writeString(SettingsSection, DefaultPasswordEntry, "@x");
    // The leading '@' is stored doubled, and reading takes the extra one off again, as in the
    // "@@at" row above.
    EXPECT_EQ(raw(DefaultPasswordEntry).second, L"@@x");
}

} // namespace
} // namespace quillmere
