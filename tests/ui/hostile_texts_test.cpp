// One table of texts a hostile or broken device may send, against every
// surface that shows a device text: the window's list and dialog, the command
// line's table and its JSON.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QLabel>
#include <QWindow>

#include "discovery/device_table.h"
#include "presentation/device_rows.h"
#include "presentation/device_text.h"
#include "settings/settings_profile.h"
#include "tests/support/device_record_builder.h"
#include "tests/support/engine_state.h"
#include "tests/ui/ui_test_support.h"
#include "tools/cli/table_row.h"
#include "tools/cli/listing_output.h"
#include "ui/device_list_model.h"
#include "ui/set_ip_dialog.h"

namespace quillmere {
namespace {

struct HostileText {
    const char* what;
    const char* bytes; // as the device sends them
    const char* shown; // as every surface but JSON shows them (UTF-8)
};

const HostileText HostileTexts[] = {
    {"terminal colour", "a\x1B[31mred", "a\\x1B[31mred"},
    {"C1 CSI as UTF-8",
     "\xC2\x9B"
     "2J",
     "\\x9B2J"},
    {"C1 CSI as Latin-1",
     "\x9B"
     "2J",
     "\\x9B2J"},
    {"DEL", "del\x7F", "del\\x7F"},
    {"line breaks and tabs", "one\ntwo\r\tthree", "one\\x0Atwo\\x0D\\x09three"},
    {"right-to-left override",
     "\xE2\x80\xAE"
     "exe.gnp-bidi",
     "\\u202Eexe.gnp-bidi"},
    {"isolates",
     "\xE2\x81\xA7"
     "abc"
     "\xE2\x81\xA9",
     "\\u2067abc\\u2069"},
    {"marks",
     "a\xE2\x80\x8F"
     "b\xD8\x9C",
     "a\\u200Fb\\u061C"},
    {"harmless text stays", "Caf\xC3\xA9 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D <b>",
     "Caf\xC3\xA9 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D <b>"},
};

class HostileTextsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::ensureApplication();
        test::resetEngineState();
    }
    void TearDown() override { test::resetEngineState(); }

    // A device whose name and product text are both `bytes`.
    static DeviceRecord deviceNamed(const char* bytes)
    {
        return test::deviceRecord(1).ip("10.0.0.1").name(bytes).productText(bytes);
    }
};

TEST_F(HostileTextsTest, EverySurfaceShowsTheTextAndNoneObeysIt)
{
    SettingsProfile profile;
    for (const HostileText& t : HostileTexts) {
        SCOPED_TRACE(t.what);
        const DeviceRecord record = deviceNamed(t.bytes);
        const QString shown = QString::fromUtf8(t.shown);

        // The window's list.
        deviceTable().addOrReplace(record);
        DeviceListModel model;
        model.rebuild(ColumnAddress);
        ASSERT_EQ(model.rowCount(), 1);
        EXPECT_EQ(model.data(model.index(0, ColumnName), Qt::DisplayRole).toString(), shown);
        EXPECT_EQ(model.data(model.index(0, ColumnProduct), Qt::DisplayRole).toString(), shown);

        // The window's dialog: its caption and its product line.
        SetIpDialog dialog(nullptr, record, profile);
        dialog.winId();
        ASSERT_NE(dialog.windowHandle(), nullptr);
        EXPECT_EQ(dialog.windowHandle()->title(), "Set " + shown + " IP Address");
        EXPECT_EQ(dialog.findChild<QLabel*>("product")->text(), shown);

        // The command line's table.
        const std::string table = cli::formatDeviceTable({cli::tableRow(viewOf(record))});
        const std::string row = table.substr(table.find('\n') + 1);
        EXPECT_EQ(row, "10.0.0.1    00:0A:1B:00:00:01  " + std::string(t.shown) + "  " + t.shown + "\n");

        // JSON: ASCII only, valid, and it gives back exactly what the device sent.
        const std::string json = cli::formatDeviceJson({record});
        EXPECT_TRUE(std::all_of(json.begin(), json.end(), [](char c) { return c == '\n' || (c >= 0x20 && c < 0x7F); }))
            << json;
        const auto parsed = nlohmann::json::parse(json);
        EXPECT_EQ(parsed.at(0).at("name"), deviceTextUtf8(t.bytes));
        EXPECT_EQ(parsed.at(0).at("productText"), deviceTextUtf8(t.bytes));

        deviceTable().clearAndRediscover();
    }
}

} // namespace
} // namespace quillmere
