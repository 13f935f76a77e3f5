/*
 * Runs the worker's real socket set-up four times in a row and answers the adapter dialog that
 * each run brings up. The set-up runs on a second thread while the test's own thread pumps events,
 * and a modal script queued beforehand plays the user. The rounds share one profile and depend on
 * their order, because each one starts from the address the round before left in LastAdapter.
 */
#include <atomic>
#include <thread>

#include <arpa/inet.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QSettings>
#include <QTest>

#include "discovery/local_adapters.h"
#include "discovery/worker.h"
#include "settings/profile.h"
#include "settings/settings_profile.h"
#include "tests/support/isolation.h"
#include "tests/ui/ui_test_support.h"
#include "ui/discovery_dialog.h"
#include "ui/platform_qt/qt_worker_host.h"

namespace quillmere {
namespace {

// The two adapters of the test network, host byte order.
constexpr std::uint32_t AdapterA = 0x0A320002u; // 10.50.0.2
constexpr std::uint32_t AdapterB = 0x0A3C0002u; // 10.60.0.2

class AdapterChoiceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        test::requireIsolatedNetwork();
        test::ensureApplication();
    }

    // Runs the worker's socket set-up on a thread of its own, as the worker
    // does, while this thread's event loop shows the dialog.
    SetUpResult setUpOnWorkerThread()
    {
        // Atomic because both threads touch it. The plain result needs no lock: it is written
        // before the flag is set and read only after join().
        std::atomic<bool> done{false};
        SetUpResult result{};
        std::thread worker([&] {
            result = setUpProtocolSocket(host);
            done = true;
        });
        // Joining straight away would block the thread that has to show the dialog, and the set-up
        // would wait for an answer that cannot come. Each pass handles events for at most about 10
        // ms before the flag is looked at again.
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        worker.join();
        return result;
    }

    // Gives 0 when nothing is saved, which matches neither adapter constant.
    unsigned int lastAdapter() { return profile.readInt(SettingsSection, LastAdapterEntry, 0); }

    static QListWidget* rows(QWidget* dialog) { return dialog->findChild<QListWidget*>("adapters"); }

    // The order matters: the window is built on the profile and the host on both, so each is
    // created before its user and destroyed after it.
    SettingsProfile profile;
    DiscoveryDialog window{profile};
    QtWorkerHost host{&window, profile};
};

TEST_F(AdapterChoiceTest, TheChoiceIsOfferedOwnedByTheMainWindowAndRemembered)
{
    // The row numbers below rest on this count: two addresses plus "All adapters" make the three
    // rows 0, 1 and 2.
    ASSERT_EQ(localAddressCount(), 2) << "the test network gives the host two addresses";
    window.show();

    // First run: nothing saved, the first row is proposed; the user picks B.
    test::ModalScript script;
    script.then([&](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Choose Adapter for Discovery");
        const QLabel* text = dialog->findChild<QLabel*>();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), "Multiple network adapters have been found on your system. Choose the IP address of "
                                "the adapter you would like to use for discovering Tarq devices. If you don't select "
                                "an address one will be chosen automatically.");
        EXPECT_EQ(dialog->parentWidget(), &window);
        EXPECT_TRUE(dialog->isModal());
        ASSERT_EQ(rows(dialog)->count(), 3);
        EXPECT_EQ(rows(dialog)->item(0)->text(), "10.50.0.2 (qa0)");
        EXPECT_EQ(rows(dialog)->item(1)->text(), "10.60.0.2 (qb0)");
        EXPECT_EQ(rows(dialog)->item(2)->text(), "All adapters");
        EXPECT_EQ(rows(dialog)->currentRow(), 0);
        EXPECT_EQ(dialog->focusWidget(), rows(dialog)) << "the keyboard starts in the list";
        rows(dialog)->setCurrentRow(1);
        test::click(dialog, "ok");
    });
    EXPECT_EQ(setUpOnWorkerThread(), SetUpResult::Ready);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(lastAdapter(), AdapterB);
    ASSERT_TRUE(discoveryAdapter().has_value());
    // The setting holds host byte order and the socket side network order, so only this comparison
    // goes through htonl.
    EXPECT_EQ(*discoveryAdapter(), htonl(AdapterB));

    // Next run: the saved address is proposed; Cancel keeps the setting.
    test::ModalScript cancelled;
    cancelled.then([&](QWidget* dialog) {
        EXPECT_EQ(rows(dialog)->currentRow(), 1);
        test::click(dialog, "cancel");
    });
    EXPECT_EQ(setUpOnWorkerThread(), SetUpResult::Ready);
    EXPECT_TRUE(cancelled.done());
    EXPECT_EQ(lastAdapter(), AdapterB);

    // A double-click picks its row as OK does.
    test::ModalScript doubleClicked;
    doubleClicked.then([&](QWidget* dialog) {
        QListWidget* list = rows(dialog);
        const QPoint first = list->visualItemRect(list->item(0)).center();
        // The saved B is proposed, so the list opens on row 1. Clicking row 0 therefore has to
        // change the choice, and a real double-click begins with a single one.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first);
    });
    EXPECT_EQ(setUpOnWorkerThread(), SetUpResult::Ready);
    EXPECT_TRUE(doubleClicked.done());
    EXPECT_EQ(lastAdapter(), AdapterA);
    EXPECT_EQ(*discoveryAdapter(), htonl(AdapterA));

    // "All adapters": the socket is bound to none and LastAdapter keeps A.
    test::ModalScript all;
    all.then([&](QWidget* dialog) {
        rows(dialog)->setCurrentRow(2);
        test::click(dialog, "ok");
    });
    EXPECT_EQ(setUpOnWorkerThread(), SetUpResult::Ready);
    EXPECT_TRUE(all.done());
    EXPECT_TRUE(allAdaptersChosen());
    EXPECT_EQ(discoveryAdapter(), std::nullopt);
    // The address is left from the double-click round, which shows that choosing all adapters did
    // not overwrite it.
    EXPECT_EQ(lastAdapter(), AdapterA);
}

} // namespace
} // namespace quillmere
