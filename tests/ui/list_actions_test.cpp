/*
 * Drives the device list as a user does: F5, Ctrl+C, the rows' menu, and saving the list to a
 * file. Records go straight into the device table and an update message makes the window list
 * them; the tests then send keys or menu events and read back the clipboard, the model, the timing
 * or the saved file. An open menu or file dialog holds up the call that opened it, so its answer
 * must be queued beforehand. The saving tests extend the list fixture with a temporary folder and
 * a scripted file dialog.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QLineEdit>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "discovery/device_table.h"
#include "presentation/device_json.h"
#include "protocol/timing.h"
#include "settings/user_settings.h"
#include "tests/support/device_record_builder.h"
#include "tests/ui/main_window_fixture.h"
#include "tests/ui/ui_test_support.h"
#include "ui/device_list_model.h"
#include "ui/discovery_dialog.h"

namespace quillmere {
namespace {

using State = DeviceListModel::State;
using test::deviceRecord;

// The rows' menu as it was shown: each entry's text and whether it could be chosen.
struct ShownMenu {
    std::vector<std::pair<QString, bool>> entries;
};

class ListActionsTest : public test::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        window->show();
        // A fatal failure here makes gtest skip the test body, so no key is sent to a window that
        // lacks the focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    void list(const std::vector<DeviceRecord>& records)
    {
        for (const DeviceRecord& record : records)
            deviceTable().addOrReplace(record);
        update();
    }
    QTreeView& view() const { return window->deviceList(); }
    QPoint rowCentre(int row) const { return view().visualRect(window->model().index(row, 1)).center(); }

    // Opens the rows' menu at `position` of the list's viewport, as the mouse
    // or the menu key does, and chooses `choice` (none: closes it).
    ShownMenu openMenu(QPoint position, const QString& choice = {},
                       QContextMenuEvent::Reason reason = QContextMenuEvent::Mouse)
    {
        ShownMenu shown;
        // The timer is set first because sendEvent() below returns only after the menu has closed.
        // It fires in the menu's own event loop, finds the open popup and fills `shown` before the
        // return. With no menu up, the entries stay empty.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr)
                return;
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions()) {
                // Separators are left out, so an index into `entries` counts only the lines with a
                // text.
                if (action->isSeparator())
                    continue;
                shown.entries.emplace_back(action->text(), action->isEnabled());
                if (action->text() == choice)
                    chosen = action;
            }
            // The menu goes first: a chosen entry may open a modal dialog, and trigger() then runs
            // that dialog's loop before it returns.
            menu->close();
            if (chosen != nullptr)
                chosen->trigger();
        });
        QContextMenuEvent event(reason, position, view().viewport()->mapToGlobal(position));
        QCoreApplication::sendEvent(view().viewport(), &event);
        return shown;
    }
};

TEST_F(ListActionsTest, F5RefreshesAsTheButtonDoes)
{
    list({deviceRecord(1).ip("10.0.0.1")});
    ASSERT_EQ(window->model().state(), State::Devices);
    QTest::keyClick(window->windowHandle(), Qt::Key_F5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->model().state() == State::Searching; }));
    EXPECT_EQ(deviceTable().count(), 0u);
}

TEST_F(ListActionsTest, CtrlCCopiesTheSelectedRowAsTabSeparatedText)
{
    list({deviceRecord(1).ip("10.0.0.1").name("First"),
          deviceRecord(2).ip("10.0.0.2").name("Lab, 2nd floor").productCode(3)});
    view().setFocus();
    // The first update selected row 0, so one step down reaches row 1, the record with the comma
    // in its name. The comma needs no quoting here since tabs part the fields.
    QTest::keyClick(&view(), Qt::Key_Down);
    ASSERT_EQ(selectedRow(), 1);
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(&view(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              "10.0.0.2\t00:0A:1B:00:00:02\tLab, 2nd floor\tTarq PS-1 Print Server");

    // A status row has nothing to copy.
    deviceTable().clearAndRediscover();
    finished();
    // Selects the status row, so the key press does have a row to act on; the clipboard must still
    // hold the earlier copy.
    window->ensureRowSelected();
    QTest::keyClick(&view(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              "10.0.0.2\t00:0A:1B:00:00:02\tLab, 2nd floor\tTarq PS-1 Print Server");
}

TEST_F(ListActionsTest, RowMenuSelectsItsRowAndCopies)
{
    list({deviceRecord(1).ip("10.0.0.1"), deviceRecord(2).ip("10.0.0.2"), deviceRecord(3).ip("10.0.0.3")});
    // Row 0 is selected beforehand, so finding row 2 selected later proves that opening the menu
    // moved the selection.
    ASSERT_EQ(selectedRow(), 0);
    const ShownMenu shown = openMenu(rowCentre(2), QStringLiteral("Copy MAC Address"));
    const std::vector<std::pair<QString, bool>> expected = {{"Copy IP Address", true},     {"Copy MAC Address", true},
                                                            {"Configure...", true},        {"Set IP Address...", true},
                                                            {"Assign Addresses...", true}, {"Save List As...", true},
                                                            {"Wait for Replies...", true}};
    EXPECT_EQ(shown.entries, expected);
    EXPECT_EQ(selectedRow(), 2) << "the row under the pointer is the one acted on";
    EXPECT_EQ(window->currentDevice()->mac[5], 3);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "00:0A:1B:00:00:03");

    // From the keyboard, at the current row.
    openMenu(rowCentre(1), QStringLiteral("Copy IP Address"), QContextMenuEvent::Keyboard);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "10.0.0.2");

    // Below the rows, or on a status row: only the list as a whole, and the
    // search's wait, which "No devices found." calls for most.
    const ShownMenu below = openMenu(QPoint(5, view().viewport()->height() - 3));
    ASSERT_EQ(below.entries.size(), 7u);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_FALSE(below.entries[i].second) << below.entries[i].first.toStdString();
    EXPECT_TRUE(below.entries[5].second);
    EXPECT_TRUE(below.entries[6].second);
    deviceTable().clearAndRediscover();
    finished();
    const ShownMenu status = openMenu(rowCentre(0));
    // With no device listed even Save List As... is off, unlike below the rows of a filled list.
    for (const auto& [text, enabled] : status.entries)
        EXPECT_EQ(enabled, text == "Wait for Replies...") << text.toStdString();
}

// A slow link needs a longer wait: the window asks for it, keeps it for both
// programs and searches again with it; Cancel leaves everything as it was.
TEST_F(ListActionsTest, WaitForRepliesKeepsTheWaitAndSearchesAgainWithIt)
{
    finished();
    const auto* hint = window->findChild<QLabel*>("nothingFoundHint");
    EXPECT_TRUE(hint->text().contains("choose Wait for Replies")) << hint->text().toStdString();

    const std::chrono::milliseconds before = timing().quietWait;
    list({deviceRecord(1).ip("10.0.0.1")});
    // Answers the dialog with `wait` and `button` and returns the value it showed on opening, so
    // one call checks the old wait and enters the new one.
    const auto setWait = [&](int wait, const char* button) {
        int shown = 0;
        test::ModalScript script;
        script.then([&](QWidget* dialog) {
            auto* field = dialog->findChild<QSpinBox*>(QStringLiteral("quietWait"));
            // ASSERT needs a function returning void: it can leave this step, while the outer
            // lambda returns a number and has to use EXPECT.
            ASSERT_NE(field, nullptr);
            shown = field->value();
            field->setValue(wait);
            test::click(dialog, button);
        });
        openMenu(rowCentre(0), QStringLiteral("Wait for Replies..."));
        EXPECT_TRUE(QTest::qWaitFor([&] { return script.done(); }));
        return shown;
    };

    EXPECT_EQ(setWait(3000, "cancel"), before.count()) << "it shows the wait in use";
    EXPECT_EQ(timing().quietWait, before);
    // Nothing stored reads as nullopt, so Cancel must not even write the old value to the profile.
    EXPECT_EQ(quietWaitSetting(profile), std::nullopt);
    EXPECT_EQ(window->model().state(), State::Devices);

    setWait(3000, "ok");
    EXPECT_EQ(timing().quietWait, std::chrono::milliseconds(3000));
    EXPECT_EQ(quietWaitSetting(profile), std::chrono::milliseconds(3000));
    EXPECT_EQ(window->model().state(), State::Searching);
    EXPECT_EQ(deviceTable().count(), 0u);
}

// The menu's device actions are the buttons' own; a device without an
// address keeps everything off the network here: Configure opens Set IP
// Address first, and Cancel sends nothing.
TEST_F(ListActionsTest, RowMenuOpensConfigureAndSetIpAddress)
{
    list({deviceRecord(1).ip("10.0.0.1"), deviceRecord(2).ip("0.0.0.0")});
    for (const char* choice : {"Configure...", "Set IP Address..."}) {
        test::ModalScript script;
        QString shownDevice;
        script.then([&](QWidget* dialog) {
            shownDevice = dialog->findChild<QLabel*>("mac")->text();
            test::click(dialog, "cancel");
        });
        openMenu(rowCentre(0), QString::fromLatin1(choice));
        EXPECT_TRUE(QTest::qWaitFor([&] { return script.done(); })) << choice;
        EXPECT_EQ(shownDevice, "00:0A:1B:00:00:02") << choice;
    }
}

class SaveListTest : public ListActionsTest {
protected:
    // Types the name as a user would: selectFile() leaves the name field
    // alone while it has the focus, which depends on when the window manager
    // activates the dialog.
    static void chooseFile(QFileDialog& dialog, const QString& path)
    {
        // The name field of Qt's own file dialog; a platform's native dialog has no such child,
        // and the check below would fail.
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        dialog.setDirectory(QFileInfo(path).path());
        name->setText(QFileInfo(path).fileName());
    }
    // Chooses Save List As... from the menu and answers the file dialog with `name`.
    void saveAs(const QString& name, const QString& filter = {})
    {
        test::ModalScript script;
        script.then([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            if (!filter.isEmpty()) {
                // As the dialog's type box does when the user picks one.
                dialog->selectNameFilter(filter);
                emit dialog->filterSelected(filter);
            }
            chooseFile(*dialog, name);
            // Queued, so the dialog closes from its own loop after this step has returned. Calling
            // it by name also reaches accept(), which is protected in QFileDialog.
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        });
        openMenu(rowCentre(0), QStringLiteral("Save List As..."));
        // No waiting is needed: the dialog runs inside the menu entry's trigger(), so it is over
        // when openMenu() returns.
        EXPECT_TRUE(script.done());
    }
    QByteArray saved(const QString& name) const
    {
        QFile file(folder.filePath(name));
        // A file that is missing or cannot be opened gives an empty array, which fails the
        // comparison in the CSV test and makes the JSON parser throw.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Made anew for each test and deleted with its contents afterwards, so no file is carried
    // over.
    QTemporaryDir folder;
};

TEST_F(SaveListTest, CsvHasTheListsColumnsAndOrderAndKeepsTextsAsText)
{
    list({deviceRecord(2).ip("10.0.0.10").name("Hall \"East\", door 2"),
          deviceRecord(1).ip("10.0.0.9").name("=HYPERLINK(\"x\")"),
          deviceRecord(3).ip("0.0.0.0").name("Line\nbreak").productText("+Own product")});
    saveAs(folder.filePath("devices.csv"));
    EXPECT_EQ(saved("devices.csv"),
              "IP Address,MAC Address,Name,Product\r\n"
              "0.0.0.0,00:0A:1B:00:00:03,Line\\x0Abreak,'+Own product\r\n"
              "10.0.0.9,00:0A:1B:00:00:01,\"'=HYPERLINK(\"\"x\"\")\",Tarq NB-100 Network Bridge\r\n"
              "10.0.0.10,00:0A:1B:00:00:02,\"Hall \"\"East\"\", door 2\",Tarq NB-100 Network "
              "Bridge\r\n");
}

TEST_F(SaveListTest, JsonHasTheCommandLinesFieldsInTheListsOrder)
{
    // 0xFC is a Latin-1 u with umlaut and not valid UTF-8 alone. The parser rejects bad UTF-8, so
    // the saved file must hold the name converted.
    DeviceRecord first = deviceRecord(2).ip("10.0.0.10").name("B\xFCro");
    first.subnetMask = 0x00FFFFFFu; // 255.255.255.0 in network byte order
    const DeviceRecord second = deviceRecord(1).ip("10.0.0.9");
    list({first, second});
    // Without a suffix, the chosen type gives it.
    saveAs(folder.filePath("devices"), QStringLiteral("JSON files (*.json)"));
    // ordered_json keeps the keys in file order, and its comparison minds that order, so the order
    // of the fields is checked too.
    const auto parsed = nlohmann::ordered_json::parse(saved("devices.json").toStdString());
    EXPECT_EQ(parsed, nlohmann::ordered_json::array({deviceJson(second), deviceJson(first)}));
}

TEST_F(SaveListTest, AFailedSaveIsShown)
{
    list({deviceRecord(1).ip("10.0.0.1")});
    // The folder has to exist while the dialog accepts the path; it is removed only on
    // fileSelected.
    ASSERT_TRUE(QDir(folder.path()).mkdir("stick"));
    const QString path = folder.filePath("stick/devices.csv");
    test::ModalScript script;
    script
        .then([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            chooseFile(*dialog, path);
            // The stick is pulled between the choice and the writing.
            QObject::connect(dialog, &QFileDialog::fileSelected,
                             [&] { QDir(folder.filePath("stick")).removeRecursively(); });
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        })
        .then(test::clickMessageBoxOk);
    openMenu(rowCentre(0), QStringLiteral("Save List As..."));
    EXPECT_TRUE(script.done());
    ASSERT_EQ(script.texts().size(), 1u);
    EXPECT_TRUE(script.texts()[0].startsWith("The list could not be saved to " + path + ".\n\n"))
        << script.texts()[0].toStdString();
    EXPECT_EQ(script.titles().back(), "Quillmere");
}

} // namespace
} // namespace quillmere
