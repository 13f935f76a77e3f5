#include <arpa/inet.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <QWindow>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "quillmere_version.h"
#include "settings/profile.h"
#include "settings/settings_profile.h"
#include "tests/support/device_record_builder.h"
#include "tests/ui/ui_test_support.h"
#include "ui/about_dialog.h"
#include "ui/discovery_dialog.h"
#include "ui/elided_label.h"
#include "ui/ip_address_edit.h"
#include "ui/password_dialog.h"
#include "ui/platform_qt/url_opener.h"
#include "ui/set_ip_dialog.h"

namespace quillmere {
namespace {

class DialogsTest : public ::testing::Test {
protected:
    // Qt widgets cannot be constructed before the application object exists.
    void SetUp() override { test::ensureApplication(); }

    static QString label(const QWidget& dialog, const char* name)
    {
        // A missing label records a failure and yields an empty string, so the rest of the test
        // still runs instead of dereferencing null.
        const auto* found = dialog.findChild<QLabel*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found != nullptr ? found->text() : QString();
    }

    // Types into whichever field has the focus, as the keyboard would.
    static void type(const QString& keys)
    {
        // The target is looked up again for each key because the key before may have moved the
        // focus, as a third digit or a dot does. The assertion leaves only this helper, not the
        // test that called it.
        for (QChar key : keys) {
            QWidget* target = QApplication::focusWidget();
            ASSERT_NE(target, nullptr);
            if (key == QLatin1Char('<'))
                QTest::keyClick(target, Qt::Key_Backspace);
            else
                QTest::keyClick(target, key.toLatin1());
        }
    }

    // GoogleTest builds a new fixture object for each test, so this object is not shared between
    // tests. It is constructed before SetUp runs.
    SettingsProfile profile;
};

TEST_F(DialogsTest, IpAddressControlKeyboard)
{
    // In "19216811" the digits 192 fill the first field and move on, 168 does the same for the
    // second, and 11 stays in the third because no third digit follows. In "1.<2" the dot moves to
    // field 1, Backspace there returns to field 0, and the 2 is appended to the 1.
    const struct {
        const char* keys; // '<' is Backspace
        std::array<const char*, 4> fields;
        int focused;
    } cases[] = {
        {"192.168.1.10", {"192", "168", "1", "10"}, 3},
        {"19216811", {"192", "168", "11", ""}, 2}, // a third digit moves on
        {"256", {"25", "", "", ""}, 0},            // above 255 is not accepted
        {".5", {"5", "", "", ""}, 0},              // a dot in an empty field stays
        {"1.<2", {"12", "", "", ""}, 0},           // Backspace in an empty field moves back
        {"1.2.3.4.5", {"1", "2", "3", "45"}, 3},   // the last field keeps the rest
        {"a1-b", {"1", "", "", ""}, 0},            // digits only
    };
    // Each case gets its own window, so it starts with empty fields and no leftover focus.
    for (const auto& c : cases) {
        QWidget window;
        auto* edit = new IpAddressEdit(&window);
        window.show();
        window.activateWindow();
        // Without an active window there may be no focus widget, and type() would have nowhere to
        // send its keys.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
        type(QString::fromLatin1(c.keys));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(edit->field(i)->text(), QString::fromLatin1(c.fields[static_cast<std::size_t>(i)]))
                << c.keys << " field " << i;
        EXPECT_TRUE(edit->field(c.focused)->hasFocus()) << c.keys;
    }
}

TEST_F(DialogsTest, IpAddressControlValues)
{
    QWidget window;
    auto* edit = new IpAddressEdit(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The first field is the highest byte: C0 is 192, A8 is 168, 01 is 1 and 0A is 10.
    edit->setAddress(0xC0A8010Au); // 192.168.1.10
    EXPECT_EQ(edit->field(0)->text(), "192");
    EXPECT_EQ(edit->field(3)->text(), "10");
    EXPECT_EQ(edit->address(), 0xC0A8010Au);

    // Focus selects the field's text, so typing replaces it.
    edit->setFocus(Qt::TabFocusReason);
    // Polls while events are processed, so the selection may also be made after setFocus has
    // returned.
    EXPECT_TRUE(QTest::qWaitFor([&] { return edit->field(0)->hasSelectedText(); }));
    type(QStringLiteral("7"));
    EXPECT_EQ(edit->field(0)->text(), "7");

    // Typing a whole address over an old one, dots and all, after a third
    // digit has already moved on.
    edit->setAddress(0x0A000015u); // 10.0.0.21
    // Field 0 still has the focus from the typing above, and a widget that already has it gets no
    // new focus event. Moving to field 3 first makes the next setFocus a real change that selects
    // the text again.
    edit->field(3)->setFocus(Qt::OtherFocusReason);
    edit->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(QTest::qWaitFor([&] { return edit->field(0)->hasSelectedText(); }));
    // The third digit of 127 has already moved to field 1, which still holds its old 0, when the
    // dot arrives. That dot must not move on a second time, or the 0 typed next would land in
    // field 2.
    type(QStringLiteral("127.0.5.31"));
    EXPECT_EQ(edit->address(), 0x7F00051Fu);

    // Empty fields read as 0.
    for (int i = 0; i < 4; ++i)
        edit->field(i)->clear();
    edit->field(1)->setText(QStringLiteral("5"));
    EXPECT_EQ(edit->address(), 0x00050000u);
}

TEST_F(DialogsTest, AboutTexts)
{
    // Runs twice so that a second opening is shown to give the same texts as the first.
    for (int opening = 0; opening < 2; ++opening) {
        AboutDialog about(nullptr);
        EXPECT_EQ(about.windowTitle(), "About Quillmere");
        EXPECT_EQ(label(about, "product"), "Quillmere");
        EXPECT_EQ(label(about, "version"), QStringLiteral("Version ") + QLatin1String(ProgramVersion));
        EXPECT_TRUE(
            label(about, "summary")
                .startsWith(
                    "The Quillmere program allows you to locate and configure your Tarq device. Most importantly it "
                    "allows you to assign the initial IP address to make it available for use on the network.\n\n"));
        // The opening checked above is 185 characters long, so this holds only if more text
        // follows the blank line.
        EXPECT_GT(label(about, "summary").size(), 200);
        // The holder and licence of LICENSE, not the devices' maker.
        EXPECT_EQ(label(about, "copyright"),
                  "Copyright (C) 2026 the Quillmere authors. Free software under the MIT License.");
        EXPECT_TRUE(about.findChild<QPushButton*>("ok")->isDefault());
    }
}

TEST_F(DialogsTest, HelpButtonShowsTheAboutBoxOwnedByTheMainWindow)
{
    DiscoveryDialog window(profile);
    window.show();
    test::ModalScript script;
    QWidget* owner = nullptr;
    // The step is queued before the click because it has to answer the box while mouseClick is
    // still in progress. The parent is noted inside the step, where the box certainly still
    // exists.
    script.then([&](QWidget* about) {
        owner = about->parentWidget();
        test::click(about, "ok");
    });
    QTest::mouseClick(window.findChild<QPushButton*>("help"), Qt::LeftButton);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(script.titles(), std::vector<QString>{"About Quillmere"});
    // Compares pointers, so a box with another parent, or with none, fails.
    EXPECT_EQ(owner, &window);
}

TEST_F(DialogsTest, PasswordField)
{
    PasswordDialog dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Enter Password");
    auto* field = dialog.findChild<QLineEdit*>("password");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    EXPECT_EQ(field->maxLength(), 127);
    EXPECT_EQ(dialog.password(), "");

    // QLineEdit cuts a text set by code at maxLength, so 127 of the 200 characters remain.
    field->setText(QString(200, QLatin1Char('p')));
    EXPECT_EQ(dialog.password().size(), 127u);
    // The limit holds for the bytes sent, not only for characters.
    field->clear();
    // A hundred characters stay below the field's limit of 127, so maxLength alone would let them
    // all in. Only a limit counted in bytes can stop them.
    for (int i = 0; i < 100; ++i) {
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_Udiaeresis, Qt::NoModifier, QString(QChar(0x00FC)));
        QCoreApplication::sendEvent(field, &typed);
    }
    EXPECT_LE(dialog.password().size(), 127u);
    // The u-umlaut takes two bytes in UTF-8. 63 of them make 126 bytes, and a 64th would make 128,
    // one above the limit, so it is refused whole and never cut in half.
    EXPECT_EQ(QString::fromStdString(dialog.password()), QString(63, QChar(0x00FC)));
}

// The prompt stays on one line clear of the field, whatever the font's size,
// and the dialog says which device asks.
TEST_F(DialogsTest, PasswordDialogFitsItsTextsAtEveryScale)
{
    // The font belongs to the whole application. It is set before each dialog is built, so that
    // the layout is computed with it, and put back at the end for the tests that follow.
    const QFont original = QApplication::font();
    for (const int points : {8, 12, 20}) {
        QFont font = original;
        font.setPointSize(points);
        QApplication::setFont(font);
        PasswordDialog dialog(nullptr, QStringLiteral("Rack console"), QStringLiteral("00:0A:1B:FF:80:7F"));
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        const auto* prompt = dialog.findChild<QLabel*>("prompt");
        const auto* field = dialog.findChild<QLineEdit*>("password");
        ASSERT_NE(prompt, nullptr);
        ASSERT_NE(field, nullptr);
        // A label at least as wide as its size hint has room for its text without wrapping or
        // clipping.
        EXPECT_GE(prompt->width(), prompt->sizeHint().width()) << points << " pt";
        EXPECT_LT(prompt->geometry().bottom(), field->geometry().top()) << points << " pt";
        EXPECT_LE(field->geometry().right(), dialog.width()) << points << " pt";
        EXPECT_EQ(label(dialog, "deviceName"), "Rack console");
        EXPECT_EQ(label(dialog, "deviceMac"), "00:0A:1B:FF:80:7F");
    }
    QApplication::setFont(original);
}

TEST_F(DialogsTest, SetIpDialogShowsItsDevice)
{
    DeviceRecord device = test::deviceRecord(0x7F).ip("192.168.0.20").name("Lab").productText("<i>Bridge</i>");
    device.mac = {0x00, 0x0A, 0x1B, 0xFF, 0x80, 0x7F};
    device.subnetMask = htonl(0xFFFFFF00u);
    device.gateway = htonl(0xC0A80001u);
    SetIpDialog dialog(nullptr, device, profile);
    EXPECT_EQ(dialog.windowTitle(), "Set <i>Bridge</i> IP Address");
    EXPECT_EQ(label(dialog, "product"), "<i>Bridge</i>");
    // With QLabel's default format, text that looks like markup is rendered as such, and the tags
    // would vanish into italics.
    EXPECT_EQ(dialog.findChild<QLabel*>("product")->textFormat(), Qt::PlainText);
    EXPECT_EQ(label(dialog, "mac"), "00:0A:1B:FF:80:7F");
    EXPECT_EQ(dialog.findChild<IpAddressEdit*>("address")->address(), 0xC0A80014u);
    EXPECT_EQ(dialog.findChild<IpAddressEdit*>("subnetMask")->address(), 0xFFFFFF00u);
    EXPECT_EQ(dialog.findChild<IpAddressEdit*>("gateway")->address(), 0xC0A80001u);
    EXPECT_TRUE(dialog.findChild<QPushButton*>("ok")->isDefault());
}

// The caption as the window system gets it, and the product line, show the
// device's product text character for character.
TEST_F(DialogsTest, SetIpCaptionShowsTheProductTextAsItIs)
{
    // These texts hold sequences that have a meaning elsewhere in Qt: "[*]" in a window title
    // marks the place of the modified sign, "&" marks a mnemonic and "%1" is a placeholder of
    // QString::arg. Each has to come through as plain characters.
    const struct {
        const char* productText;
        QString shown;
    } cases[] = {
        {"<i>Bridge</i>", QStringLiteral("<i>Bridge</i>")},
        {"Cam [*]", QStringLiteral("Cam [*]")},
        {"[*][*] & %1 %2", QStringLiteral("[*][*] & %1 %2")},
        {"B\xFCro", QStringLiteral("B\u00FCro")},
    };
    for (const auto& c : cases) {
        SetIpDialog dialog(nullptr, test::deviceRecord(1).ip("10.0.0.1").name("Lab").productText(c.productText),
                           profile);
        // Asking for the window id creates the native window. The dialog is never shown here, so
        // without this call windowHandle() would be null.
        dialog.winId();
        ASSERT_NE(dialog.windowHandle(), nullptr);
        // Read from the window handle because windowTitle() would return the string as it was set,
        // before Qt handles "[*]".
        EXPECT_EQ(dialog.windowHandle()->title(), "Set " + c.shown + " IP Address") << c.productText;
        EXPECT_EQ(label(dialog, "product"), c.shown) << c.productText;
    }
}

// A device text too long for its line ends with an ellipsis inside the
// dialog, the whole text as a tooltip; one that fits shows whole.
TEST_F(DialogsTest, SetIpDeviceTextsEndWithAnEllipsisWhereTheyDoNotFit)
{
    // Two hundred capital W, among the widest letters, so that the text overflows the line; the
    // "end" at the tail is what the ellipsis must hide.
    const std::string longText = "Tarq " + std::string(200, 'W') + " end";
    SetIpDialog dialog(nullptr, test::deviceRecord(1).ip("10.0.0.1").name("Lab").productText(longText), profile);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const auto* product = dynamic_cast<ElidedLabel*>(dialog.findChild<QLabel*>("product"));
    const auto* mac = dynamic_cast<ElidedLabel*>(dialog.findChild<QLabel*>("mac"));
    ASSERT_NE(product, nullptr);
    ASSERT_NE(mac, nullptr);

    EXPECT_EQ(product->text(), QString::fromStdString(longText)) << "the text itself stays whole";
    EXPECT_TRUE(product->shownText().startsWith("Tarq W"));
    EXPECT_TRUE(product->shownText().endsWith(QChar(0x2026)));
    // Measured with the label's own font, so the shortened text, ellipsis included, has to fit the
    // space inside the label.
    EXPECT_LE(product->fontMetrics().horizontalAdvance(product->shownText()), product->contentsRect().width());
    EXPECT_LT(product->geometry().right(), dialog.width()) << "it stays off the dialog's border";

    // Sent by hand in place of a resting mouse, so the tooltip appears without a delay and can be
    // checked at once.
    QHelpEvent hover(QEvent::ToolTip, QPoint(2, 2), product->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(const_cast<ElidedLabel*>(product), &hover);
    EXPECT_TRUE(QToolTip::isVisible());
    // The tooltip is parsed as HTML before the comparison, so it may carry escaped markup as long
    // as it reads back as the whole text.
    EXPECT_EQ(QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText(), QString::fromStdString(longText));
    QToolTip::hideText();

    EXPECT_EQ(mac->shownText(), "00:0A:1B:00:00:01");
}

// Each address control is one tab stop, entered at its first field.
TEST_F(DialogsTest, SetIpDialogTabOrder)
{
    SetIpDialog dialog(nullptr, test::deviceRecord(1).ip("10.0.0.1"), profile);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    const auto field = [&](const char* control) { return dialog.findChild<IpAddressEdit*>(control)->field(0); };
    // The first address field stands at the end again, so the last Tab also checks that the focus
    // wraps round.
    const std::vector<QWidget*> order = {field("address"),
                                         field("subnetMask"),
                                         field("gateway"),
                                         dialog.findChild<QPushButton*>("ok"),
                                         dialog.findChild<QPushButton*>("cancel"),
                                         field("address")};
    EXPECT_EQ(QApplication::focusWidget(), order.front());
    // The cast is unchecked, so pass line edits only. The loop below tests each widget with
    // qobject_cast before it calls this.
    const auto selected = [](QWidget* focused) {
        return QTest::qWaitFor([focused] { return static_cast<QLineEdit*>(focused)->hasSelectedText(); }, 1000);
    };
    EXPECT_TRUE(selected(order.front())) << "typing replaces the address shown";
    for (std::size_t i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), order[i]) << "Tab " << i;
        if (qobject_cast<QLineEdit*>(order[i]) != nullptr) {
            EXPECT_TRUE(selected(order[i])) << "Tab " << i;
        }
    }
    // The focus is on the last entry, index 5, when this starts. The decrement in the condition
    // makes 4, the Cancel button, the first index expected and 0 the last, without the unsigned
    // index going below zero inside the loop. Going backwards must also enter an address control
    // at its first field, not its last.
    for (std::size_t i = order.size() - 1; i-- > 0;) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), order[i]) << "Shift+Tab to " << i;
    }
}

// Every fixed text of the windows, blanks and line breaks included.
TEST_F(DialogsTest, FixedTextsStandAsWritten)
{
    // Gathers label texts and group box titles; button captions are not among them.
    const auto texts = [](const QWidget& window) {
        QStringList found;
        for (const QLabel* label : window.findChildren<QLabel*>())
            found << label->text();
        for (const QGroupBox* box : window.findChildren<QGroupBox*>())
            found << box->title();
        return found;
    };
    DiscoveryDialog main(profile);
    SetIpDialog setIp(nullptr, test::deviceRecord(1).ip("10.0.0.1"), profile);
    PasswordDialog password(nullptr);
    const struct {
        // A reference, since widgets cannot be copied. The three windows above have to outlive the
        // table.
        const QWidget& window;
        QStringList expected;
    } cases[] = {
        {main,
         {"An IP address must be assigned to make your device available on the network. Select a device and press "
          "Set IP Address to set its address. \n\nFor devices that have IP addresses already configured, press "
          "Configure to configure other properties.  "}},
        {setIp,
         {"MAC Address:", "Network settings", "IP Address:", "Subnet Mask:", "Default Gateway:", "Product: ",
          "Assign an IP address, subnet mask, and gateway to your Tarq device. Contact your network administrator "
          "if you do not know this information."}},
        {password, {"Enter the password for the device"}},
    };
    for (const auto& c : cases) {
        const QStringList found = texts(c.window);
        // The list is searched for an equal string, not for a part of one, so trailing blanks
        // count. Further texts in a window do no harm.
        for (const QString& text : c.expected)
            EXPECT_TRUE(found.contains(text)) << text.toStdString();
    }
}

TEST_F(DialogsTest, SettingsLiveUnderTarqAndTheProgramName)
{
    // Given the application's name explicitly, so that the path expected below can be built from
    // the same name.
    SettingsProfile named(QCoreApplication::applicationName());
    named.writeInt(SettingsSection, LastAdapterEntry, 0xC0A8010Au);
    EXPECT_EQ(named.readInt(SettingsSection, LastAdapterEntry, 0), 0xC0A8010Au);
    // An entry that was never written gives back the default passed in.
    EXPECT_EQ(named.readInt(SettingsSection, "Absent", 7), 7u);

    const QString path = QString::fromStdString(named.filePath());
    EXPECT_TRUE(path.endsWith("/Tarq/" + QCoreApplication::applicationName() + ".conf")) << path.toStdString();
    EXPECT_FALSE(path.startsWith(QDir::homePath() + "/.config")) << "tests keep out of the profile";
    // A second QSettings object on the same path finds the number under its bare key, which pins
    // the place and name of the entry in the file.
    QSettings stored(path, QSettings::IniFormat);
    EXPECT_EQ(stored.value("LastAdapter").toUInt(), 0xC0A8010Au);

    EXPECT_EQ(defaultDevicePassword(named), "qhzt");
    stored.setValue("DefaultPassword", "site-password");
    // Hands the change over before the profile, which is a different object, reads the entry.
    stored.sync();
    EXPECT_EQ(defaultDevicePassword(named), "site-password");
    // Without this the entry would stay in the settings file, and the check of the built-in
    // default above would fail on the next run that uses the same file.
    stored.remove("DefaultPassword");
}

} // namespace
} // namespace quillmere

namespace quillmere {
namespace {

// The launcher's verdict decides: a launcher that finds no browser is a
// failure, not a success.
TEST(OpenInBrowser, TheLaunchersExitStatusDecides)
{
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QByteArray savedPath = qgetenv("PATH");
    // The second script also writes a message to stderr and the third is silent, yet both count as
    // failures: a nonzero exit status is enough.
    const struct {
        const char* script;
        bool opened;
    } cases[] = {
        {"#!/bin/sh\nexit 0\n", true},
        {"#!/bin/sh\necho \"no method available for opening '$1'\" >&2\nexit 3\n", false},
        {"#!/bin/sh\nexit 4\n", false},
    };
    for (const auto& c : cases) {
        QFile launcher(bin.filePath("xdg-open"));
        ASSERT_TRUE(launcher.open(QIODevice::WriteOnly | QIODevice::Truncate));
        launcher.write(c.script);
        // Closing flushes the script and ends the write access, since Linux refuses to execute a
        // file that is still open for writing.
        launcher.close();
        launcher.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // PATH holds nothing but the temporary directory, so an installed xdg-open cannot be
        // picked up and no browser starts. The scripts still run because they name /bin/sh in full
        // and use only shell built-ins.
        qputenv("PATH", bin.path().toLocal8Bit());
        EXPECT_EQ(openInBrowser(QUrl("http://127.0.5.10")), c.opened) << c.script;
        // Restored in each round, so the environment is altered only while the launcher is being
        // called.
        qputenv("PATH", savedPath);
    }
}

} // namespace
} // namespace quillmere
