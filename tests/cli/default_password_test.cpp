/*
 * Checks where the default password is taken from, a named file before the settings and those
 * before the built-in value, and that an unusable source is refused with a reason instead of being
 * passed over for the next one.
 */
#include "tools/cli/default_password.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "tests/support/config_home.h"

namespace quillmere::cli {
namespace {

class DefaultPasswordTest : public testing::Test {
protected:
    // Replaces the whole file; the directory must exist already.
    void write(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

    // Declared before home_, whose initialiser calls path on it.
    test::TemporaryConfigHome config_;
    const std::filesystem::path home_ = config_.path();
};

TEST_F(DefaultPasswordTest, ComesFromTheFileTheSettingsOrTheShippedValue)
{
    std::string problem;
    EXPECT_EQ(loadDefaultPassword("", problem), "qhzt");

    write(home_ / "Tarq" / "quillmere.conf", "[General]\nDefaultPassword=site-wide\n");
    EXPECT_EQ(loadDefaultPassword("", problem), "site-wide");

    // Only the first line counts, without its CRLF.
    write(home_ / "password", "from file\r\nsecond line\n");
    EXPECT_EQ(loadDefaultPassword((home_ / "password").string(), problem), "from file");
}

TEST_F(DefaultPasswordTest, RefusesWhatCannotBeSent)
{
    std::string problem;
    write(home_ / "Tarq" / "quillmere.conf", "[General]\nDefaultPassword=" + std::string(128, 'p') + "\n");
    EXPECT_EQ(loadDefaultPassword("", problem), std::nullopt);
    EXPECT_NE(problem.find("longer than 127"), std::string::npos) << problem;

    write(home_ / "Tarq" / "quillmere.conf", "[General]\nDefaultPassword=" + std::string(127, 'p') + "\n");
    EXPECT_EQ(loadDefaultPassword("", problem), std::string(127, 'p'));

    // The settings still hold a valid password here, but a named file that is missing does not
    // fall back to them.
    EXPECT_EQ(loadDefaultPassword((home_ / "absent").string(), problem), std::nullopt);
    EXPECT_NE(problem.find("cannot read"), std::string::npos) << problem;

    write(home_ / "Tarq" / "quillmere.conf", "[General]\n;" + std::string(1 << 20, 'x') + "\n");
    EXPECT_EQ(loadDefaultPassword("", problem), std::nullopt);
    EXPECT_NE(problem.find("larger than 64 KiB"), std::string::npos) << problem;
}

} // namespace
} // namespace quillmere::cli
