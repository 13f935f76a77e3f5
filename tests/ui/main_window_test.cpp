#include <atomic>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTreeView>

#include "discovery/device_table.h"
#include "platform/ipv4.h"
#include "protocol/channel.h"
#include "protocol/timing.h"
#include "settings/settings_profile.h"
#include "tests/support/device_record_builder.h"
#include "tests/ui/main_window_fixture.h"
#include "tests/ui/ui_test_support.h"
#include "ui/device_list_model.h"
#include "ui/discovery_dialog.h"
#include "ui/platform_qt/qt_worker_host.h"
#include "ui/platform_qt/window_messages.h"

namespace quillmere {
namespace {

using State = DeviceListModel::State;
using test::deviceRecord;
using test::MainWindowTest;

TEST_F(MainWindowTest, WindowAsItOpens)
{
    EXPECT_EQ(window->windowTitle(), "Quillmere");
    EXPECT_EQ(window->model().state(), State::Searching);
    EXPECT_EQ(cell(0, 0), "Searching...");
    const char* headings[] = {"IP Address", "MAC Address", "Name", "Product"};
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(window->model().headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(), headings[column]);
    // Until the list's first item change.
    EXPECT_TRUE(deviceButtonsEnabled());
    EXPECT_EQ(button("configure")->text(), "&Configure...");
    EXPECT_EQ(button("refresh")->text(), "&Refresh");
    EXPECT_EQ(button("help")->text(), "Help...");
    EXPECT_EQ(button("setIp")->text(), "Set IP Address...");
    window->show();
    for (auto* pushButton : window->findChildren<QPushButton*>())
        EXPECT_FALSE(pushButton->isDefault()) << pushButton->objectName().toStdString();
}

TEST_F(MainWindowTest, TheProductColumnTakesTheRoomTheWindowHas)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QHeaderView* header = window->deviceList().header();
    const int designed = header->sectionSize(3);
    window->resize(window->width() + 300, window->height());
    QTRY_COMPARE(header->sectionViewportPosition(3) + header->sectionSize(3), window->deviceList().viewport()->width());
    EXPECT_GE(header->sectionSize(3), designed + 250);
    EXPECT_EQ(header->sectionSize(0), 150);
}

TEST_F(MainWindowTest, EnterClicksOnlyTheFocusedButton)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    fillTable(2);
    update();
    QPushButton* refresh = button("refresh");
    refresh->setFocus();
    QTest::keyClick(refresh, Qt::Key_Return);
    EXPECT_EQ(window->model().state(), State::Searching) << "Enter on Refresh refreshes";
}

TEST_F(MainWindowTest, TheFourListStates)
{
    window->show();
    finished();
    EXPECT_EQ(window->model().state(), State::NothingFound);
    EXPECT_EQ(cell(0, 0), "No devices found.");
    // The reason is shown under the list, not only in the row's tooltip.
    const auto* hint = window->findChild<QLabel*>("nothingFoundHint");
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text(), window->model().statusToolTip());
    EXPECT_LE(window->deviceList().geometry().bottom(), hint->geometry().top());

    fillTable(3);
    update();
    EXPECT_FALSE(hint->isVisible());
    EXPECT_EQ(window->model().state(), State::Devices);
    EXPECT_EQ(window->model().rowCount(), 3);
    EXPECT_EQ(selectedRow(), 0);
    ASSERT_NE(window->currentDevice(), nullptr);
    EXPECT_EQ(window->currentDevice()->mac[5], 1);
    EXPECT_TRUE(deviceButtonsEnabled());

    finished(); // the table is not empty: nothing changes
    EXPECT_EQ(window->model().state(), State::Devices);
    EXPECT_EQ(window->model().rowCount(), 3);

    deviceTable().clearAndRediscover();
    update(); // the table was emptied behind the message
    EXPECT_EQ(window->model().state(), State::Empty);
    EXPECT_EQ(window->currentDevice(), nullptr);
    EXPECT_FALSE(deviceButtonsEnabled());

    finished(); // also an empty list gives way to "No devices found."
    EXPECT_EQ(window->model().state(), State::NothingFound);

    fillTable(2);
    update();
    QTest::mouseClick(button("refresh"), Qt::LeftButton);
    EXPECT_EQ(window->model().state(), State::Searching);
    EXPECT_EQ(deviceTable().count(), 0u);
}

// A flood of invented MACs fills the table to its bound: the window lists what
// it holds and says under the list why the rest is missing.
TEST_F(MainWindowTest, AFullTableIsSaidUnderTheList)
{
    window->show();
    for (std::size_t i = 0; i <= MaxDevices; ++i)
        deviceTable().addOrReplace(
            deviceRecord(MacAddress{0x02, 0, static_cast<std::uint8_t>(i >> 24), static_cast<std::uint8_t>(i >> 16),
                                    static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i)})
                .ip("10.0.0.1"));
    update();
    EXPECT_EQ(window->model().rowCount(), static_cast<int>(MaxDevices));
    const auto* hint = window->findChild<QLabel*>("nothingFoundHint");
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_TRUE(hint->text().startsWith("The list stops at 262144 devices")) << hint->text().toStdString();

    deviceTable().clearAndRediscover();
    fillTable(1);
    update();
    EXPECT_FALSE(hint->isVisible());
}

TEST_F(MainWindowTest, SelectingAStatusRowLeavesNoDeviceAndDisablesTheButtons)
{
    finished();
    window->ensureRowSelected();
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_EQ(window->currentDevice(), nullptr);
    EXPECT_FALSE(deviceButtonsEnabled());
}

TEST_F(MainWindowTest, SelectionIsKeptByIndexAcrossARebuild)
{
    fillTable(5);
    update();
    select(3);
    ASSERT_EQ(window->currentDevice()->mac[5], 4);

    // A device that sorts first pushes the others down: row 3 now shows another.
    deviceTable().addOrReplace(deviceRecord(0x20).ip("10.0.0.0"));
    update();
    EXPECT_EQ(selectedRow(), 3);
    EXPECT_EQ(window->currentDevice()->mac[5], 3);

    // Fewer than four rows: nothing is selected.
    deviceTable().clearAndRediscover();
    fillTable(3);
    update();
    EXPECT_EQ(selectedRow(), -1);
    EXPECT_EQ(window->currentDevice(), nullptr);
    EXPECT_FALSE(deviceButtonsEnabled());

    // No selection before the rebuild: row 0.
    update();
    EXPECT_EQ(selectedRow(), 0);
}

TEST_F(MainWindowTest, RowsAreCopiesAndTheCurrentDeviceIsTheTablesRecord)
{
    fillTable(3);
    update();
    select(1);

    // The table replaces the record; the row still shows what it copied, and
    // sorting it reads the copy, never the replaced record.
    DeviceRecord renamed = deviceRecord(2).ip("10.0.0.2").name("Renamed");
    deviceTable().addOrReplace(renamed);
    EXPECT_EQ(cell(1, 2), "Device");
    QTest::mouseClick(window->deviceList().header()->viewport(), Qt::LeftButton, {},
                      QPoint(window->deviceList().header()->sectionViewportPosition(2) + 5, 5));
    EXPECT_EQ(window->sortColumn(), 2);

    window->updateCurrentDevice();
    ASSERT_NE(window->currentDevice(), nullptr);
    EXPECT_STREQ(window->currentDevice()->name, "Renamed");

    // Gone from the table: the row's MAC matches nothing.
    deviceTable().clearAndRediscover();
    window->updateCurrentDevice();
    EXPECT_EQ(window->currentDevice(), nullptr);
}

TEST_F(MainWindowTest, ColumnClickSortsAndKeepsTheSelectedDevice)
{
    deviceTable().addOrReplace(deviceRecord(1).ip("10.0.0.10").name("b"));
    deviceTable().addOrReplace(deviceRecord(2).ip("10.0.0.2").name("c"));
    deviceTable().addOrReplace(deviceRecord(3).ip("10.0.0.9").name("a"));
    update();
    EXPECT_EQ(cell(0, 0), "10.0.0.2");
    EXPECT_EQ(cell(2, 0), "10.0.0.10");
    select(2);

    QHeaderView* header = window->deviceList().header();
    const QPoint nameColumn(header->sectionViewportPosition(2) + 5, 5);
    for (int clicks = 0; clicks < 2; ++clicks) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, nameColumn);
        EXPECT_EQ(cell(0, 2), "a");
        EXPECT_EQ(cell(1, 2), "b");
        EXPECT_EQ(cell(2, 2), "c");
        EXPECT_EQ(selectedRow(), 1) << "the selection follows its device";
    }
    // Later rebuilds keep the column.
    update();
    EXPECT_EQ(cell(0, 2), "a");
}

TEST_F(MainWindowTest, DeviceTextsArePlainText)
{
    deviceTable().addOrReplace(deviceRecord(1)
                                   .ip("10.0.0.1")
                                   .name("<b>x</b>")
                                   .productText("B\xFC"
                                                "ro &amp; Lab"));
    update();
    EXPECT_EQ(cell(0, 2), "<b>x</b>");
    EXPECT_EQ(cell(0, 3), QStringLiteral("B\u00FCro &amp; Lab"));
}

// A device row's tooltip says which adapter the device answered on (both,
// when it answered on two); a device whose adapter is unknown has none.
TEST_F(MainWindowTest, ADeviceRowsTooltipNamesTheAdaptersItAnsweredOn)
{
    DeviceRecord both = deviceRecord(1).ip("10.0.0.1");
    both.receivedOn = *platform::networkOrderFromDottedQuad("127.0.0.1");
    both.alsoReceivedOn = *platform::networkOrderFromDottedQuad("127.0.0.2");
    deviceTable().addOrReplace(both);
    deviceTable().addOrReplace(deviceRecord(2).ip("10.0.0.2"));
    update();
    const auto tip = [&](int row) {
        const QVariant shown = window->model().data(window->model().index(row, 2), Qt::ToolTipRole);
        return shown.isValid() ? QTextDocumentFragment::fromHtml(shown.toString()).toPlainText() : QString();
    };
    EXPECT_EQ(tip(0), "Answered on 127.0.0.1, 127.0.0.2");
    EXPECT_EQ(tip(1), "");
}

// The template's order: the list first, then the buttons as they were laid
// out, Set IP Address last; Alt and the marked letter click a button.
TEST_F(MainWindowTest, TabOrderAndMnemonics)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_EQ(QApplication::focusWidget(), &window->deviceList());
    fillTable(2);
    update(); // a device row is selected: every button takes part
    const std::vector<QWidget*> order = {button("configure"), button("refresh"), button("help"), button("setIp"),
                                         &window->deviceList()};
    for (QWidget* expected : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected) << expected->objectName().toStdString();
    }
    for (auto expected = order.rbegin() + 1; expected != order.rend(); ++expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), *expected) << (*expected)->objectName().toStdString();
    }

    QTest::keyClick(window->windowHandle(), Qt::Key_R, Qt::AltModifier);
    // A shortcut's click comes a moment later.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->model().state() == State::Searching; })) << "Alt+R refreshes";
}

// Every way of closing the window ends the program, and messages that come
// after the close change nothing.
TEST_F(MainWindowTest, EachWayOfClosingEndsTheProgram)
{
    struct Case {
        const char* what;
        void (*close)(DiscoveryDialog& window);
    };
    const Case cases[] = {
        {"Escape", [](DiscoveryDialog& shown) { QTest::keyClick(&shown, Qt::Key_Escape); }},
        {"Escape in the list",
         [](DiscoveryDialog& shown) {
             ASSERT_TRUE(QTest::qWaitForWindowActive(&shown));
             QTest::keyClick(&shown.deviceList(), Qt::Key_Escape);
         }},
        {"the close box", [](DiscoveryDialog& shown) { shown.close(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        deviceTable().clearAndRediscover();
        window = std::make_unique<DiscoveryDialog>(profile);
        QSignalSpy closed(window.get(), &DiscoveryDialog::closed);
        window->show();
        c.close(*window);
        EXPECT_EQ(closed.count(), 1);
        EXPECT_FALSE(window->isVisible());
        fillTable(2);
        update();
        EXPECT_EQ(window->model().state(), State::Searching);
    }
}

TEST_F(MainWindowTest, ListGrowsWithTheWindowAndButtonsKeepTheirPlace)
{
    window->show();
    const QRect list = window->deviceList().geometry();
    const QRect refresh = button("refresh")->geometry();
    const QPoint picture = window->findChild<QLabel*>("introduction")->pos();
    window->resize(window->width() + 200, window->height() + 100);
    EXPECT_EQ(window->deviceList().geometry().size(), list.size() + QSize(200, 100));
    EXPECT_EQ(window->deviceList().geometry().topLeft(), list.topLeft());
    EXPECT_EQ(button("refresh")->geometry(), refresh.translated(0, 100));
    EXPECT_EQ(window->findChild<QLabel*>("introduction")->pos(), picture);
}

TEST_F(MainWindowTest, HostPostsReachTheWindowUntilItIsForgotten)
{
    QtWorkerHost host(window.get(), profile);
    fillTable(2);
    std::thread([&] { host.postUpdateDiscovery(); }).join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->model().state() == State::Devices; }));

    host.forgetMainWindow();
    deviceTable().clearAndRediscover();
    std::thread([&] {
        host.postUpdateDiscovery();
        host.postFinishedDiscovery();
    }).join();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->model().state(), State::Devices);
}

// A discovery cycle holds the table lock while it stores a burst of replies
// and posts after each; the window stays responsive meanwhile and rebuilds
// once, when the cycle is over.
TEST_F(MainWindowTest, ABurstOfPostsRebuildsOnceAndNeverBlocksTheWindow)
{
    QtWorkerHost host(window.get(), profile);
    int rebuilds = 0;
    QObject::connect(&window->model(), &QAbstractItemModel::modelReset, [&] { ++rebuilds; });
    std::atomic<bool> stored{false};
    std::atomic<bool> release{false};
    std::thread cycle([&] {
        std::lock_guard lock(tableLock());
        for (int i = 1; i <= 1000; ++i) {
            const std::string address = "10.0." + std::to_string(i / 256) + "." + std::to_string(i % 256);
            deviceTable().addOrReplace(deviceRecord(static_cast<std::uint8_t>(i)).ip(address.c_str()));
            host.postUpdateDiscovery();
        }
        stored = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored.load(); }));
    // The message is handled without waiting for the lock and owes its rebuild.
    QTest::qWait(100);
    EXPECT_EQ(window->model().state(), State::Searching);
    release = true;
    cycle.join();
    std::thread([&] { host.postFinishedDiscovery(); }).join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->model().state() == State::Devices; }));
    EXPECT_EQ(window->model().rowCount(), 256) << "1,000 replies from 256 MACs";
    EXPECT_EQ(rebuilds, 1);

    // The rebuild has read the table: the next reply posts again.
    deviceTable().addOrReplace(deviceRecord(0).ip("10.0.9.9"));
    std::thread([&] { host.postUpdateDiscovery(); }).join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return rebuilds == 2; }));
    EXPECT_EQ(window->model().rowCount(), 256);
}

// The selection's lookup waits for a running cycle without blocking the
// window, and copies the record as the cycle left it.
TEST_F(MainWindowTest, LookupDuringACycleWaitsResponsively)
{
    fillTable(3);
    update();
    std::atomic<bool> locked{false};
    std::thread cycle([&] {
        std::lock_guard lock(tableLock());
        locked = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        deviceTable().addOrReplace(deviceRecord(2).ip("10.0.0.2").name("Renamed"));
    });
    while (!locked)
        std::this_thread::yield();
    bool timerRan = false;
    QTimer::singleShot(50, [&] { timerRan = true; });
    select(1);
    cycle.join();
    EXPECT_TRUE(timerRan) << "the event loop ran during the wait";
    ASSERT_NE(window->currentDevice(), nullptr);
    EXPECT_STREQ(window->currentDevice()->name, "Renamed");
}

TEST_F(MainWindowTest, WorkerBoxHasNoOwnerAndLeavesTheWindowUsable)
{
    window->show();
    QtWorkerHost host(window.get(), profile);
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        host.showMessageBox("Error", "Network Problem <b>1</b>");
        returned = true;
    });
    if (!QTest::qWaitFor([&] { return test::visibleMessageBox() != nullptr; })) {
        ADD_FAILURE() << "the worker's box never showed";
        worker.detach(); // blocked for good in the host, touching nothing of ours
        return;
    }
    QMessageBox* box = test::visibleMessageBox();
    EXPECT_EQ(box->windowTitle(), "Error");
    EXPECT_EQ(box->text(), "Network Problem <b>1</b>");
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->parentWidget(), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(window->isEnabled());
    EXPECT_FALSE(returned);

    box->button(QMessageBox::Ok)->click();
    worker.join();
    EXPECT_TRUE(returned);
}

// A dialog of the main window blocks its owner only: the worker's box that
// comes up meanwhile can be answered at once, and the worker goes on.
TEST_F(MainWindowTest, WorkerBoxCanBeAnsweredWhileADialogOfTheWindowIsOpen)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QtWorkerHost host(window.get(), profile);
    std::atomic<bool> returned{false};
    std::thread worker;
    bool answeredWhileOpen = false;
    test::ModalScript script;
    script.then([&](QWidget* about) {
        worker = std::thread([&] {
            host.showMessageBox("Error", "Network Problem");
            returned = true;
        });
        if (QTest::qWaitFor([] { return test::visibleMessageBox() != nullptr; })) {
            QMessageBox* box = test::visibleMessageBox();
            QAbstractButton* ok = box->button(QMessageBox::Ok);
            // Through the window system, where a modal window's block applies.
            QTest::mouseClick(box->windowHandle(), Qt::LeftButton, {}, ok->mapTo(box, ok->rect().center()));
            answeredWhileOpen = QTest::qWaitFor([&] { return returned.load(); }, 1000);
        }
        test::click(about, "ok");
    });
    QTest::mouseClick(button("help"), Qt::LeftButton);
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(answeredWhileOpen);
    if (QMessageBox* box = test::visibleMessageBox())
        box->button(QMessageBox::Ok)->click(); // lets the worker go after a failure
    worker.join();
}

TEST(WindowMessages, RegisteredOnceByName)
{
    EXPECT_NE(updateDiscoveryMessage(), finishedDiscoveryMessage());
    EXPECT_EQ(registeredMessage("UpdateDiscovery"), updateDiscoveryMessage());
    EXPECT_EQ(registeredMessage("FinishedDiscovery"), finishedDiscoveryMessage());
    EXPECT_GE(static_cast<int>(updateDiscoveryMessage()), static_cast<int>(QEvent::User));
}

} // namespace
} // namespace quillmere
