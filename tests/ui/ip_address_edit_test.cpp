#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include "settings/settings_profile.h"
#include "tests/support/device_record_builder.h"
#include "tests/ui/ui_test_support.h"
#include "ui/ip_address_edit.h"
#include "ui/set_ip_dialog.h"

namespace quillmere {
namespace {

// The tooltip expected when a single number, typed or pasted, does not fit its field. A malformed
// whole address gets a more specific message.
constexpr const char* Range = "Each field takes a value from 0 to 255.";

class IpAddressEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::ensureApplication();
        window = std::make_unique<QWidget>();
        // The window is the parent and deletes the control, so edit is a plain pointer that must
        // not be deleted or used after window is gone.
        edit = new IpAddressEdit(window.get());
        window->show();
        window->activateWindow();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test sends keys to
        // an inactive window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        edit->setAddress(0x0A000015u); // 10.0.0.21
        QToolTip::hideText();
    }

    QString shown() const
    {
        // Uses the texts and not address(), which reads an empty field as 0 and so would hide a
        // field that was wrongly cleared.
        QStringList parts;
        for (int i = 0; i < 4; ++i)
            parts << edit->field(i)->text();
        return parts.join(QLatin1Char('.'));
    }
    // The field with the cursor at its end, nothing selected.
    QLineEdit* cursorAtEnd(int index) const
    {
        QLineEdit* field = edit->field(index);
        field->setFocus(Qt::OtherFocusReason);
        // Passing false moves the cursor without marking and drops a selection made by the focus,
        // so a paste is inserted after the text instead of replacing it.
        field->end(false);
        return field;
    }
    static QString tooltip() { return QToolTip::isVisible() ? QToolTip::text() : QString(); }

    std::unique_ptr<QWidget> window;
    IpAddressEdit* edit = nullptr;
};

TEST_F(IpAddressEditTest, PastedAddressFillsEveryFieldFromAnyField)
{
    // A lone number acts like typing at the cursor: 9 after the 10 in field 0 gives 109, and 60
    // after the 21 in field 3 would give 2160 and is refused. With the text selected, 7 replaces
    // the 21, while 300 is refused and the selected text stays.
    const struct {
        const char* clipboard;
        int into;       // the field the paste goes into
        bool selectAll; // its text selected first, as focus leaves it
        const char* result;
        const char* tip; // none: no refusal shown
    } cases[] = {
        {"192.168.1.10", 0, false, "192.168.1.10", nullptr},
        {"192.168.1.10", 2, false, "192.168.1.10", nullptr},
        {" 172.16.0.1\n", 3, true, "172.16.0.1", nullptr}, // as copied from a page or a terminal
        {"10.0.0.5/24", 1, false, "10.0.0.5", nullptr},    // the mask goes elsewhere (see below)
        // Nothing changes, and the reason is the command line's.
        {"1.2.3.256", 0, false, "10.0.0.21", "Not an address: 256 is above 255."},
        {"10.0.0.5/33", 0, false, "10.0.0.21", "Not an address: the prefix length 33 is above 32."},
        {"10.0.0.010", 0, false, "10.0.0.21",
         "Not an address: a field with a leading zero is ambiguous (010 is 8 to some programs)."},
        {"7", 3, true, "10.0.0.7", nullptr},    // one number: as if typed
        {"9", 0, false, "109.0.0.21", nullptr}, // at the cursor, as typing would
        {"60", 3, false, "10.0.0.21", Range},   // 2160
        {"300", 1, true, "10.0.0.21", Range},
        {"abc", 1, true, "10.0.0.21", Range},
    };
    for (const auto& c : cases) {
        // Each case starts from the same address and without a tooltip, so neither a result nor a
        // message can come from the case before.
        edit->setAddress(0x0A000015u);
        QToolTip::hideText();
        QGuiApplication::clipboard()->setText(QString::fromLatin1(c.clipboard));
        QLineEdit* field = cursorAtEnd(c.into);
        if (c.selectAll)
            field->selectAll();
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(shown(), c.result) << c.clipboard << " into field " << c.into;
        EXPECT_EQ(tooltip(), c.tip ? QString::fromLatin1(c.tip) : QString()) << c.clipboard;
    }
}

TEST_F(IpAddressEditTest, ValueAbove255IsRefusedWhereTheUserSeesIt)
{
    edit->field(0)->setFocus(Qt::OtherFocusReason);
    // Emptied first, because the 10 already there would leave room for one more digit only.
    edit->field(0)->clear();
    QTest::keyClicks(edit->field(0), QStringLiteral("25"));
    EXPECT_EQ(tooltip(), QString());
    QTest::keyClick(edit->field(0), Qt::Key_6);
    EXPECT_EQ(edit->field(0)->text(), "25") << "the field keeps its value";
    EXPECT_TRUE(edit->field(0)->hasFocus());
    EXPECT_EQ(tooltip(), Range);

    // The next digit that fits goes on as usual.
    QTest::keyClick(edit->field(0), Qt::Key_5);
    EXPECT_EQ(edit->field(0)->text(), "255");
    EXPECT_TRUE(edit->field(1)->hasFocus()) << "a third digit moves on";
}

// The field's own context menu pastes the same way as the keys.
TEST_F(IpAddressEditTest, ContextMenuPasteFillsEveryField)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("192.168.7.9"));
    QLineEdit* field = cursorAtEnd(1);
    bool pasted = false;
    // Queued before the event is sent, because the result is checked straight after sendEvent and
    // the callback therefore has to run while the menu is open. If no menu is up, it returns early
    // and pasted stays false, which fails the test.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr)
            return;
        for (QAction* action : menu->actions()) {
            // Only the start is compared, since the action's text may go on with a tab and its
            // shortcut.
            if (action->text().startsWith(QStringLiteral("&Paste"))) {
                action->trigger();
                pasted = true;
            }
        }
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), field->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(field, &event);
    EXPECT_TRUE(pasted);
    EXPECT_EQ(shown(), "192.168.7.9");
}

TEST(SetIpDialogPaste, AddressInCidrFormFillsTheMaskToo)
{
    test::ensureApplication();
    SettingsProfile profile;
    SetIpDialog dialog(nullptr, test::deviceRecord(1).ip("10.0.0.1"), profile);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto* address = dialog.findChild<IpAddressEdit*>("address");
    auto* mask = dialog.findChild<IpAddressEdit*>("subnetMask");
    // The prefix length is the number of leading one bits: 24 gives FFFFFF00, 8 gives FF000000, 0
    // gives no bits and 32 gives all of them. The order matters, because the last case has no
    // prefix and expects the mask that the /32 before it left behind.
    const struct {
        const char* clipboard;
        IpAddressEdit* into;
        std::uint32_t address;
        std::uint32_t mask;
    } cases[] = {
        {"192.168.1.30/24", address, 0xC0A8011Eu, 0xFFFFFF00u}, {"10.1.2.3/8", address, 0x0A010203u, 0xFF000000u},
        {"10.1.2.4/0", address, 0x0A010204u, 0x00000000u},      {"10.1.2.5/32", address, 0x0A010205u, 0xFFFFFFFFu},
        {"10.1.2.6", address, 0x0A010206u, 0xFFFFFFFFu}, // no prefix: the mask stays
    };
    for (const auto& c : cases) {
        QGuiApplication::clipboard()->setText(QString::fromLatin1(c.clipboard));
        c.into->field(0)->setFocus(Qt::OtherFocusReason);
        // The whole text is selected as focus would leave it, yet the paste has to fill all four
        // fields and not just this one.
        c.into->field(0)->selectAll();
        QTest::keyClick(c.into->field(0), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(address->address(), c.address) << c.clipboard;
        EXPECT_EQ(mask->address(), c.mask) << c.clipboard;
    }
}

} // namespace
} // namespace quillmere
