/*
 * Tests how the command line finds the default password. readIniValue takes one key of one section
 * out of settings text and undoes the quoting and escapes that QSettings writes.
 * loadDefaultPassword builds on such a file: a password file named by the caller comes first, then
 * the settings file under XDG_CONFIG_HOME, then a built-in value. It gives no value, and a reason
 * in problem, when the password cannot be used.
 */
#include "tools/cli/settings_file.h"
#include "tools/cli/default_password.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace quillmere::cli {
namespace {

TEST(ReadIniValue, UndoesTheSettingsStoresQuotingAndEscapes)
{
    struct Case { const char* value; const char* expected; };  // expected null: none
    // 41 is hexadecimal and 102 octal, giving A and B. A doubled @ stands for one, and the String
    // and ByteArray wrappers are removed, but a Variant has no plain text and so gives none. An
    // empty value is present and empty, not missing.
    const Case cases[] = {
        {"plain", "plain"},
        {"  spaced out  ", "spaced out"},
        {"\"  kept  \"", "  kept  "},
        {"\"a,b;c\"", "a,b;c"},
        {"a\\\\b\\\"c\\td", "a\\b\"c\td"},
        {"\\x41\\102", "AB"},
        {"value ; comment", "value"},
        {"@@at", "@at"},
        {"@String(wrapped)", "wrapped"},
        {"@ByteArray(bytes)", "bytes"},
        {"@Variant(\\0\\0\\0\\x7f)", nullptr},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string content = std::string("[General]\nDefaultPassword=") + c.value + "\n";
        const auto value = readIniValue(content, "General", "DefaultPassword");
        if (c.expected) {
            ASSERT_TRUE(value.has_value());
            EXPECT_EQ(*value, c.expected);
        } else {
            EXPECT_FALSE(value.has_value());
        }
    }
}

TEST(ReadIniValue, FindsTheKeyOnlyInItsSection)
{
    // Keys before the first section or in another one must not match. Within the section the last
    // entry wins, and spaces around the equals sign and CRLF endings do not matter.
    const char* content = "; written by hand\r\n"
                          "DefaultPassword=outside\r\n"
                          "[Other]\r\n"
                          "DefaultPassword=other\r\n"
                          "[General]\r\n"
                          "LastAdapter=167772161\r\n"
                          "# note\r\n"
                          "DefaultPassword = first\r\n"
                          "DefaultPassword=second\r\n"
                          "[Later]\r\n"
                          "DefaultPassword=later\r\n";
    EXPECT_EQ(readIniValue(content, "General", "DefaultPassword"), "second");
    EXPECT_EQ(readIniValue(content, "General", "Missing"), std::nullopt);
    EXPECT_EQ(readIniValue("", "General", "DefaultPassword"), std::nullopt);
}

// Points XDG_CONFIG_HOME at a directory of its own, so that the settings of the user running the
// tests are neither read nor changed.
class DefaultPasswordTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep tests that run at the same time out of each
        // other's files.
        home_ = std::filesystem::temp_directory_path() /
                ("quillmere-cli-test-" + std::to_string(::getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        // Opening a file for writing does not create its directory, so it must exist before write
        // is called.
        std::filesystem::create_directories(home_ / "Tarq");
        ::setenv("XDG_CONFIG_HOME", home_.c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(home_);
    }
    // Replaces an existing file. The temporary stream closes at the end of the statement, so the
    // text can be read straight afterwards.
    void write(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

    std::filesystem::path home_;
};

TEST_F(DefaultPasswordTest, ComesFromTheFileTheSettingsOrTheShippedValue)
{
    std::string problem;
    EXPECT_EQ(settingsFilePath(), (home_ / "Tarq" / "quillmere.conf").string());
    // No settings file exists yet, so the built-in value is returned.
    EXPECT_EQ(loadDefaultPassword("", problem), "qhzt");

    write(home_ / "Tarq" / "quillmere.conf", "[General]\nDefaultPassword=site-wide\n");
    EXPECT_EQ(loadDefaultPassword("", problem), "site-wide");

    // The settings file still holds site-wide, so this shows that a named file comes first. Only
    // its first line counts, without the CR.
    write(home_ / "password", "from file\r\nsecond line\n");
    EXPECT_EQ(loadDefaultPassword((home_ / "password").string(), problem), "from file");
}

TEST_F(DefaultPasswordTest, RefusesWhatCannotBeSent)
{
    std::string problem;
    // 128 characters is one too many; the 127 written below are the longest accepted.
    write(home_ / "Tarq" / "quillmere.conf", "[General]\nDefaultPassword=" + std::string(128, 'p') + "\n");
    EXPECT_EQ(loadDefaultPassword("", problem), std::nullopt);
    EXPECT_NE(problem.find("longer than 127"), std::string::npos) << problem;

    write(home_ / "Tarq" / "quillmere.conf", "[General]\nDefaultPassword=" + std::string(127, 'p') + "\n");
    EXPECT_EQ(loadDefaultPassword("", problem), std::string(127, 'p'));

    // A named file that cannot be read is an error. It does not fall back to the settings file,
    // which holds a valid password at this point.
    EXPECT_EQ(loadDefaultPassword((home_ / "absent").string(), problem), std::nullopt);
    EXPECT_NE(problem.find("cannot read"), std::string::npos) << problem;
}

} // namespace
} // namespace quillmere::cli
