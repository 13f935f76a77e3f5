#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

namespace quillmere::test {

// A fresh $XDG_CONFIG_HOME with an empty Tarq folder for the running test,
// so that the settings file read and written is never the user's own.
class TemporaryConfigHome {
public:
    TemporaryConfigHome()
        : path_(std::filesystem::temp_directory_path()
                / ("quillmere-config-" + std::to_string(::getpid()) + "-"
                   + testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        std::filesystem::create_directories(path_ / "Tarq");
        ::setenv("XDG_CONFIG_HOME", path_.c_str(), 1);
    }
    ~TemporaryConfigHome()
    {
        ::unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(path_);
    }
    TemporaryConfigHome(const TemporaryConfigHome&) = delete;
    TemporaryConfigHome& operator=(const TemporaryConfigHome&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The file both programs keep their settings in.
    std::filesystem::path settingsFile() const { return path_ / "Tarq" / "quillmere.conf"; }

private:
    std::filesystem::path path_;
};

} // namespace quillmere::test
