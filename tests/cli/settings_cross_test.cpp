// One settings file for both programs: a DefaultPassword written by hand as
// the documentation shows, or written by Qt's own writer as the desktop
// program writes its settings, is the password the real quillmere-cli sends
// first, and the one the desktop program reads.
#include <cstdlib>
#include <string>
#include <vector>

#include <QSettings>
#include <QString>

#include "settings/settings_profile.h"
#include "tests/cli/cli_fixture.h"

namespace quillmere::test {
namespace {

class CliSettingsTest : public CliCommandTest {
protected:
    void SetUp() override
    {
        CliCommandTest::SetUp();
        // The desktop program's reader, in this process, looks where the CLI looks.
        ::setenv("XDG_CONFIG_HOME", home_.c_str(), 1);
        startDevices({simDevice(1, "0.0.0.0")});
    }
    void TearDown() override
    {
        ::unsetenv("XDG_CONFIG_HOME");
        CliCommandTest::TearDown();
    }

    std::string settingsPath() const { return (home_ / "Tarq" / "quillmere.conf").string(); }

    // The password of the first NetConfigRequest the CLI sends; the device
    // refuses anything but its own, and no other password is entered.
    std::string firstPasswordSent()
    {
        const std::size_t before = simulator_->requests().size();
        const CliRun run = cli(with(
            {"set-ip", "02:00:00:00:00:01", "127.0.5.20", "255.0.0.0", "0.0.0.0", "--no-probe", "--password-stdin"}));
        const auto requests = simulator_->requests();
        for (std::size_t i = before; i < requests.size(); ++i) {
            const auto& request = requests[i];
            if (request.size() > 5 && request[4] == 0 && request[5] == NetConfigRequest) {
                // The password comes last, after its length byte.
                for (std::size_t length = 0; length < request.size(); ++length)
                    if (request[request.size() - length - 1] == length)
                        return std::string(request.end() - static_cast<long>(length), request.end());
            }
        }
        ADD_FAILURE() << "no NetConfigRequest was sent: " << run.err;
        return {};
    }
};

// Values that two readers of the same file easily read differently.
constexpr const char* HandWritten[] = {
    "plain",
    "\"a,b\"",    // quoted: one text
    "a,b",        // Qt's list of two, put back together
    "  spaced  ", // white space around is dropped
    "\"  kept  \"",
    "x;comment",   // ';' starts a comment
    "a\\\\b\\\"c", // escapes
    "\\x41\\102",  // hexadecimal and octal escapes
    "trail\\",     // a trailing backslash
    "@String(w)",   "@@at",
    "caf\xC3\xA9", // UTF-8
    "a=b#c",
};

TEST_F(CliSettingsTest, AValueWrittenByHandIsReadAlikeByBothPrograms)
{
    for (const char* value : HandWritten) {
        SCOPED_TRACE(value);
        writeFile("Tarq/quillmere.conf", std::string("[General]\nDefaultPassword=") + value + "\n");
        SettingsProfile desktop;
        const std::string windowReads = defaultDevicePassword(desktop);
        EXPECT_NE(windowReads, "qhzt");
        EXPECT_EQ(firstPasswordSent(), windowReads);
    }
}

TEST_F(CliSettingsTest, AValueWrittenByQtIsSentExactly)
{
    for (const char* value : {"a,b; c", "\"quoted\"", "back\\slash\\", " both ends ", "caf\xC3\xA9 \t@x", "=[]"}) {
        SCOPED_TRACE(value);
        {
            QSettings written(QString::fromStdString(settingsPath()), QSettings::IniFormat);
            written.setValue("DefaultPassword", QString::fromUtf8(value));
        }
        EXPECT_EQ(firstPasswordSent(), value);
    }
}

TEST_F(CliSettingsTest, EntriesTheOlderDesktopProgramWroteReachTheCommandLine)
{
    writeFile("Tarq/quillmere.conf", "[%General]\nDefaultPassword=older\nLastAdapter=167772162\n");
    EXPECT_EQ(firstPasswordSent(), "older");
    SettingsProfile desktop;
    EXPECT_EQ(desktop.readInt(SettingsSection, LastAdapterEntry, 0), 167772162u);
}

} // namespace
} // namespace quillmere::test
