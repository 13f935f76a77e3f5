#include "tools/cli/default_password.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace quillmere::cli {
namespace {

class DefaultPasswordTest : public testing::Test {
protected:
    void SetUp() override
    {
        home_ = std::filesystem::temp_directory_path() /
                ("quillmere-cli-test-" + std::to_string(::getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(home_ / "Tarq");
        ::setenv("XDG_CONFIG_HOME", home_.c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(home_);
    }
    void write(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

    std::filesystem::path home_;
};

TEST_F(DefaultPasswordTest, ComesFromTheFileTheSettingsOrTheShippedValue)
{
    std::string problem;
    EXPECT_EQ(loadDefaultPassword("", problem), "qhzt");

    write(home_ / "Tarq" / "quillmere.conf", "[General]\nDefaultPassword=site-wide\n");
    EXPECT_EQ(loadDefaultPassword("", problem), "site-wide");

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

    EXPECT_EQ(loadDefaultPassword((home_ / "absent").string(), problem), std::nullopt);
    EXPECT_NE(problem.find("cannot read"), std::string::npos) << problem;

    write(home_ / "Tarq" / "quillmere.conf", "[General]\n;" + std::string(1 << 20, 'x') + "\n");
    EXPECT_EQ(loadDefaultPassword("", problem), std::nullopt);
    EXPECT_NE(problem.find("larger than 64 KiB"), std::string::npos) << problem;
}

} // namespace
} // namespace quillmere::cli
