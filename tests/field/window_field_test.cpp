// The desktop program's window, offscreen, on hosts that look like the field:
// it finds the device, or says why not where a user without a terminal sees it.
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QTest>
#include <QTextDocumentFragment>

#include "protocol/timing.h"
#include "settings/settings_profile.h"
#include "tests/field/field_hosts.h"
#include "tests/support/engine_state.h"
#include "tests/support/isolation.h"
#include "tests/ui/ui_test_support.h"
#include "ui/device_list_model.h"
#include "ui/discovery_dialog.h"

namespace quillmere::test {
namespace {

// Drives the desktop window through a whole discovery and checks what a user would see against the
// host's FieldHost row. The worker reports to the window while the test pumps Qt events, first
// past any dialog or message box, then until the list model stops searching. The model then holds
// either the device or the hint.
TEST(WindowOnFieldHost, FindsTheDeviceOrSaysWhyNot)
{
    requireIsolatedNetwork();
    ensureApplication();
    const FieldHost& field = thisFieldHost();
    Timing limits;
    limits.quietWait = std::chrono::milliseconds(300);
    resetEngineState(limits);

    SettingsProfile profile(QCoreApplication::applicationName());
    DiscoveryDialog window(profile);
    DetachedWorker worker(&window, profile);
    window.show();

    // The steps are laid down before the worker starts, since its adapter question can come at
    // once. On hosts without the question the script stays empty, and done() is still expected to
    // hold.
    ModalScript choice;
    if (field.adapterChoice) {
        choice.then([](QWidget* dialog) {
            const QListWidget* rows = dialog->findChild<QListWidget*>("adapters");
            ASSERT_EQ(rows->count(), 3);
            EXPECT_EQ(rows->item(0)->text(), "10.50.0.2 (c0)");
            EXPECT_EQ(rows->item(1)->text(), "10.60.0.2 (w0)");
            EXPECT_EQ(rows->item(2)->text(), "All adapters");
            click(dialog, "cancel");
        });
    }
    worker.start();

    if (field.failureText) {
        // The pointer is set inside the wait's condition, so the box that ended the wait is the
        // one read and closed.
        QMessageBox* box = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (box = visibleMessageBox()) != nullptr; }, 5000));
        EXPECT_TRUE(contains(box->text().toStdString(), field.failureText)) << box->text().toStdString();
        clickMessageBoxOk(box);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.model().state() != DeviceListModel::State::Searching; }, 5000));
    EXPECT_TRUE(choice.done());

    const DeviceListModel& list = window.model();
    if (field.deviceFound) {
        ASSERT_EQ(list.state(), DeviceListModel::State::Devices);
        // Column 0 shows the device's IP address.
        EXPECT_EQ(list.rows()[0].text(0), fieldDevice());
        // The row says which adapter the device answered on.
        const QString tip = list.data(list.index(0, 0), Qt::ToolTipRole).toString();
        EXPECT_EQ(QTextDocumentFragment::fromHtml(tip).toPlainText().toStdString(),
                  "Answered on " + fieldAddress() + " (c0)");
    } else {
        ASSERT_EQ(list.state(), DeviceListModel::State::NothingFound);
        const std::string hint = list.statusToolTip().toStdString();
        // A row of FieldHosts without a found device needs a hintText, because a null pointer
        // cannot become the std::string that contains() takes.
        EXPECT_TRUE(contains(hint, field.hintText)) << hint;
        const auto* shownBelow = window.findChild<QLabel*>("nothingFoundHint");
        ASSERT_NE(shownBelow, nullptr);
        EXPECT_EQ(shownBelow->text().toStdString(), hint);
        // Shown as markup whose spaces do not break.
        const QString shown = list.data(list.index(0, 0), Qt::ToolTipRole).toString().replace(QChar::Nbsp, ' ');
        // The firewall advice is expected on each host where nothing is found, even when hintText
        // names another cause, such as an unreachable network.
        EXPECT_TRUE(shown.contains("udp sport 2362")) << shown.toStdString();
    }
}

} // namespace
} // namespace quillmere::test
