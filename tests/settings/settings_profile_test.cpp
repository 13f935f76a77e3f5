// The settings file as both programs keep it: the layout on disk, the move
// from the older layout, and the size limit.
#include "settings/settings_profile.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <chrono>
#include <optional>

#include <gtest/gtest.h>

#include "protocol/timing.h"
#include "tests/support/config_home.h"

namespace quillmere {
namespace {

// The config_ member is built before the test body runs, so XDG_CONFIG_HOME already names the
// fresh folder when a test creates its SettingsProfile.
class SettingsProfileTest : public testing::Test {
protected:
    std::filesystem::path file() const { return config_.settingsFile(); }
    // The temporary stream replaces the whole file and closes at the end of the statement, so the
    // text is on disk before the next line reads it.
    void write(const std::string& text) const { std::ofstream(file(), std::ios::binary) << text; }
    std::string content() const
    {
        std::ostringstream text;
        // A missing or empty file gives an empty string: inserting no characters only sets the
        // fail bit on the text stream, and str() does not look at it.
        text << std::ifstream(file(), std::ios::binary).rdbuf();
        return text.str();
    }

    test::TemporaryConfigHome config_;
};

TEST_F(SettingsProfileTest, KeepsGeneralAsThePlainSectionPeopleWriteByHand)
{
    SettingsProfile profile;
    EXPECT_EQ(profile.filePath(), file().string());
    // No file has been written yet, so both reads must come back with their fallbacks.
    EXPECT_EQ(profile.readInt(SettingsSection, LastAdapterEntry, 7), 7u);
    EXPECT_EQ(defaultDevicePassword(profile), "qhzt");

    // 0xC0A8010A is above 2147483647, so the decimal 3232235786 in the file also shows that the
    // value is written as unsigned.
    profile.writeInt(SettingsSection, LastAdapterEntry, 0xC0A8010Au);
    EXPECT_EQ(content(), "[General]\nLastAdapter=3232235786\n");

    // The file changes behind the profile that is already open, and the reads below expect the new
    // text.
    write("[General]\nDefaultPassword=by hand\nLastAdapter=167772162\n");
    EXPECT_EQ(defaultDevicePassword(profile), "by hand");
    EXPECT_EQ(profile.readInt(SettingsSection, LastAdapterEntry, 0), 167772162u);
    EXPECT_EQ(profile.readString("Other", "DefaultPassword", "none"), "none");
}

TEST_F(SettingsProfileTest, MovesTheOlderGroupOverOnceAndKeepsWhatWasWrittenByHand)
{
    // The older desktop program kept its entries in a group, which Qt writes as [%General].
    write("[General]\nDefaultPassword=by hand\n\n[%General]\nDefaultPassword=old\nLastAdapter=167772162\n");
    // DefaultPassword stands in both groups and the one in [General] wins. LastAdapter stands only
    // in the older group, so it has to be carried over.
    SettingsProfile profile;
    EXPECT_EQ(defaultDevicePassword(profile), "by hand");
    EXPECT_EQ(profile.readInt(SettingsSection, LastAdapterEntry, 0), 167772162u);
    const std::string moved = content();
    EXPECT_EQ(moved.find("%General"), std::string::npos) << moved;
    EXPECT_NE(moved.find("LastAdapter=167772162"), std::string::npos) << moved;
    // The value that lost is gone from the file altogether, not kept under another name.
    EXPECT_EQ(moved.find("old"), std::string::npos) << moved;

    // Once moved, nothing is moved again: a later entry by hand stays as written.
    write("[General]\nLastAdapter=5\n");
    EXPECT_EQ(profile.readInt(SettingsSection, LastAdapterEntry, 0), 5u);
    EXPECT_EQ(content(), "[General]\nLastAdapter=5\n");
}

TEST_F(SettingsProfileTest, QuietWaitIsReadWithinItsBoundsAndStoredAsMilliseconds)
{
    SettingsProfile profile;
    EXPECT_EQ(quietWaitSetting(profile), std::nullopt) << "absent: the engine's own";
    // Zero, a negative number and text that is no number all count as no setting. A number outside
    // the bounds is moved to the nearest one instead: 10 becomes ShortestQuietWait and 999999
    // becomes LongestQuietWait.
    const struct {
        const char* written;
        std::optional<std::chrono::milliseconds> read;
    } cases[] = {
        {"3000", std::chrono::milliseconds(3000)},
        {"0", std::nullopt},
        {"soon", std::nullopt},
        {"10", ShortestQuietWait},
        {"999999", LongestQuietWait},
        {"-5", std::nullopt},
    };
    for (const auto& c : cases) {
        write(std::string("[General]\nQuietWait=") + c.written + "\n");
        EXPECT_EQ(quietWaitSetting(profile), c.read) << c.written;
    }

    // Starting from an empty file lets the comparison below cover the whole content, not just the
    // one entry.
    write("");
    storeQuietWaitSetting(profile, std::chrono::milliseconds(2500));
    EXPECT_EQ(content(), "[General]\nQuietWait=2500\n");
}

TEST_F(SettingsProfileTest, AFileFarLargerThanSettingsIsNeitherReadNorWritten)
{
    // The password comes before the long comment line, so reading only the first part of the file
    // would find "large". Getting the fallback shows that nothing of it was used.
    const std::string large = "[General]\nDefaultPassword=large\n;" + std::string(MaxSettingsFileBytes, 'x') + "\n";
    write(large);
    SettingsProfile profile;
    EXPECT_NE(profile.problem().find("larger than 64 KiB"), std::string::npos) << profile.problem();
    EXPECT_EQ(defaultDevicePassword(profile), "qhzt");
    profile.writeInt(SettingsSection, LastAdapterEntry, 1);
    // The write is dropped without a change to the file: it is compared byte for byte.
    EXPECT_EQ(content(), large);

    // The same profile recovers once the file is small again, so a problem must not outlast the
    // file that caused it.
    write("[General]\nDefaultPassword=small\n");
    EXPECT_EQ(profile.problem(), "");
    EXPECT_EQ(defaultDevicePassword(profile), "small");

    // A directory now has the file's name, which gives a problem of its own and the fallback
    // password again.
    std::filesystem::remove(file());
    std::filesystem::create_directory(file());
    EXPECT_NE(profile.problem().find("is not a file"), std::string::npos) << profile.problem();
    EXPECT_EQ(defaultDevicePassword(profile), "qhzt");
}

} // namespace
} // namespace quillmere
