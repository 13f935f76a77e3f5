/*
 * Clicks through the window's device actions against simulated devices on loopback addresses, then
 * compares what was sent, what the device ended with and what the user was shown. start() brings
 * up a new simulator, fills the process-wide device table by real discovery cycles and opens a
 * fresh window on the result. Dialogs run inside the click that causes them, so a test queues its
 * modal script first, clicks, and checks once the click has returned. The protocol socket is set
 * up once for the suite, while request counts begin anew with each simulator.
 */
#include <arpa/inet.h>

#include <fstream>

#include <deque>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTableWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "discovery/device_table.h"
#include "discovery/worker.h"
#include "discovery/worker_host.h"
#include "protocol/channel.h"
#include "protocol/timing.h"
#include "settings/settings_profile.h"
#include "tests/cli/cli_runner.h"
#include "tests/support/device_action_cases.h"
#include "tests/support/device_record_builder.h"
#include "tests/support/engine_state.h"
#include "tests/support/isolation.h"
#include "tests/support/silent_worker_host.h"
#include "tests/support/record_lines.h"
#include "tests/ui/ui_test_support.h"
#include "tools/devsim/simulator.h"
#include "presentation/window_texts.h"
#include "ui/device_list_model.h"
#include "ui/discovery_dialog.h"
#include "ui/ip_address_edit.h"
#include "ui/platform_qt/window_messages.h"

namespace quillmere {
namespace {

using devsim::SimDevice;
using devsim::Simulator;

// Gives network byte order, the order in which device records and the simulator hold addresses.
// The dialogs' address fields take host order, which is why calls to setAddress wrap this in
// ntohl.
std::uint32_t address(const char* dotted)
{
    in_addr parsed{};
    inet_pton(AF_INET, dotted, &parsed);
    return parsed.s_addr;
}

// The last MAC byte identifies a device throughout the tests: 2 gives 02:00:00:00:00:02 and the
// name "Device 2". The default password is the one the window tries first when no DefaultPassword
// is set, so a device built with it is changed without a password prompt.
SimDevice simDevice(std::uint8_t macLast, const char* ip, const char* password = "qhzt")
{
    SimDevice device;
    device.mac = {0x02, 0x00, 0x00, 0x00, 0x00, macLast};
    device.ipAddress = address(ip);
    device.subnetMask = address("255.0.0.0");
    device.name = "Device " + std::to_string(macLast);
    device.password = password;
    return device;
}

// A test has to call start() before it touches the window, the simulator or button(), since both
// pointers are null until then. Calling it again within a test replaces simulator and window,
// which the table-driven tests do for each case.
class DeviceActionsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        test::requireIsolatedNetwork();
        test::ensureApplication();
        test::resetEngineState(test::quickTiming());
        static test::SilentWorkerHost host;
        // Done once for the suite; each start() then runs its discovery over this same socket
        // through protocolDatagrams().
        ASSERT_EQ(setUpProtocolSocket(host), SetUpResult::Ready);
    }

    void start(std::vector<SimDevice> devices, bool http = true)
    {
        devsim::SimulatorOptions options;
        options.http = http;
        options.rebootSilenceMs = 0;
        // The old window goes before the simulator and the table change under it, so that it never
        // shows a mixture of two cases.
        window.reset();
        // Assignment alone would not do: make_unique builds the new simulator before the old one
        // is destroyed, so for a moment both would exist.
        simulator.reset(); // one listener at a time
        simulator = std::make_unique<Simulator>(std::move(devices), options);
        ASSERT_TRUE(simulator->start()) << simulator->error();
        // The table belongs to the process, not to the fixture. Without this, devices from an
        // earlier case or test would still be listed.
        deviceTable().clearAndRediscover();
        test::SilentWorkerHost host;
        // A loaded machine may answer after the short quiet wait: search until
        // the table lists every device as the simulator has it, as the tests
        // below expect of the window they open.
        const auto everyDeviceListed = [this] {
            for (const SimDevice& device : simulator->devices()) {
                const std::optional<DeviceRecord> listed = deviceTable().recordFor(device.mac);
                if (!listed || listed->ipAddress != device.ipAddress)
                    return false;
            }
            return true;
        };
        // At most 20 cycles run: after the 19th the counter becomes 19 and one more is allowed,
        // after the 20th it becomes 20 and the loop ends. A complete table ends it earlier,
        // without counting.
        int cycles = 0;
        do
            runDiscoveryCycle(protocolDatagrams(), host);
        while (!everyDeviceListed() && ++cycles < 20);
        ASSERT_TRUE(everyDeviceListed());
        window = std::make_unique<DiscoveryDialog>(profile);
        // Stands in for the browser. The address is recorded before the outcome is returned, so a
        // failed opening also leaves an entry in opened. openSucceeds is read at the time of the
        // call, so a test may set it before or after start().
        window->setUrlOpener([this](const QUrl& url) {
            opened.push_back(url.toString());
            return openSucceeds;
        });
        window->show();
        rebuildList();
        ASSERT_EQ(window->model().state(), DeviceListModel::State::Devices);
    }

    // What the worker's "UpdateDiscovery" does.
    void rebuildList()
    {
        // sendEvent delivers the event before it returns, so the model is up to date for the
        // caller's next line. A posted event would wait for the event loop, and the check that
        // follows in start() would see the old list.
        QEvent update(updateDiscoveryMessage());
        QCoreApplication::sendEvent(window.get(), &update);
    }

    void TearDown() override
    {
        // The setting lives in a file, which a new fixture object does not reset by itself. Left
        // there, it would change the first password tried by a later test that uses the same file.
        QSettings(QString::fromStdString(profile.filePath()), QSettings::IniFormat).remove("DefaultPassword");
        window.reset();
        simulator.reset();
    }

    QPushButton* button(const char* name) const { return window->findChild<QPushButton*>(QString::fromLatin1(name)); }

    // The step keeps the pointer, not a copy of the text, so the string must live until the dialog
    // has been answered. Mask and gateway stay as the dialog filled them in.
    static test::ModalScript::Step setAddressAndOk(const char* dotted)
    {
        return [dotted](QWidget* dialog) {
            dialog->findChild<IpAddressEdit*>("address")->setAddress(ntohl(address(dotted)));
            test::click(dialog, "ok");
        };
    }
    // As with the address step, the text must outlive the step. An empty string is still entered
    // and confirmed with OK, which differs from cancelling.
    static test::ModalScript::Step enterPassword(const char* password)
    {
        return [password](QWidget* dialog) {
            dialog->findChild<QLineEdit*>("password")->setText(QString::fromUtf8(password));
            test::click(dialog, "ok");
        };
    }
    static void closeBox(QWidget* box) { test::clickMessageBoxOk(box); }
    static void cancel(QWidget* dialog) { test::click(dialog, "cancel"); }

    std::size_t netConfigRequests() const { return simulator->requestCount(NetConfigRequest); }
    // Looks for the part within single log lines, so a text spread over two entries is not found.
    bool logHas(const std::string& part) const
    {
        for (const auto& line : simulator->log())
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }

    // Declared ahead of the window, which is built on it and therefore has to be destroyed first.
    SettingsProfile profile;
    std::unique_ptr<Simulator> simulator;
    std::unique_ptr<DiscoveryDialog> window;
    std::vector<QString> opened;
    bool openSucceeds = true;
};

TEST_F(DeviceActionsTest, DefaultPasswordRefusedThenRetrySucceeds)
{
    // The device's password differs from the default, which gives the two requests counted below:
    // the default is refused, the prompt appears, and the entered password is accepted.
    start({simDevice(1, "127.0.5.10", "secret")});
    test::ModalScript script;
    QString passwordOwner; // the dialogs are gone once the action is over
    script.then(setAddressAndOk("127.0.5.20")).then([&](QWidget* dialog) {
        passwordOwner = dialog->parentWidget()->objectName();
        enterPassword("secret")(dialog);
    });
    QTest::mouseClick(button("setIp"), Qt::LeftButton);

    EXPECT_TRUE(script.done());
    EXPECT_EQ(script.titles(), (std::vector<QString>{"Set Tarq NB-100 Network Bridge IP Address", "Enter Password"}));
    EXPECT_EQ(passwordOwner, "setIpDialog");
    EXPECT_EQ(netConfigRequests(), 2u);
    EXPECT_TRUE(logHas("password=refused"));
    EXPECT_TRUE(logHas("ip=127.0.5.20 mask=255.0.0.0 gateway=0.0.0.0 password=accepted"));
    EXPECT_EQ(simulator->requestCount(RebootRequest), 1u) << "it had an address, so it reboots";
    EXPECT_EQ(simulator->devices()[0].ipAddress, address("127.0.5.20"));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // It answered at its new address: a new discovery, which keeps it there
    // while it restarts, so the list does not lose it.
    EXPECT_EQ(deviceTable().count(), 1u);
    // The table is already right at this point, but the window takes its rows over through an
    // event. QTRY_VERIFY keeps events running until the new address shows or its time is up.
    QTRY_VERIFY(window->model().rows().size() == 1 && window->model().rows()[0].text(0) == "127.0.5.20");
}

TEST_F(DeviceActionsTest, RetryRefusedShowsTheDevicesMessage)
{
    SimDevice device = simDevice(1, "127.0.5.10", "secret");
    // Markup in the device's message shows whether the box treats it as text: it has to appear
    // with its tags, letter for letter, in the expected string below.
    device.refusalMessage = "Wrong <b>one</b>";
    start({device});
    test::ModalScript script;
    QString boxOwner;
    // Both attempts are refused, first the default and then "guess". The second refusal brings the
    // message box instead of another prompt, so three steps are enough.
    script.then(setAddressAndOk("127.0.5.20")).then(enterPassword("guess")).then([&](QWidget* box) {
        boxOwner = box->parentWidget()->objectName();
        EXPECT_EQ(static_cast<QMessageBox*>(box)->textFormat(), Qt::PlainText);
        closeBox(box);
    });
    QTest::mouseClick(button("setIp"), Qt::LeftButton);

    EXPECT_TRUE(script.done());
    ASSERT_EQ(script.texts().size(), 1u);
    EXPECT_EQ(script.texts()[0], "Failed to set IP address. Error code: 4\nMessage from device: Wrong <b>one</b>");
    EXPECT_EQ(script.titles().back(), "Quillmere");
    EXPECT_EQ(boxOwner, "setIpDialog");
    EXPECT_EQ(simulator->devices()[0].ipAddress, address("127.0.5.10"));
    EXPECT_EQ(deviceTable().count(), 1u);
}

// A DefaultPassword too long for a request: nothing goes out, and the box
// says what is wrong with the settings file instead of blaming the device.
TEST_F(DeviceActionsTest, ADefaultPasswordTooLongIsNamedAndNothingIsSent)
{
    QSettings settings(QString::fromStdString(profile.filePath()), QSettings::IniFormat);
    // 200 characters are well beyond the 127 that the message names as the limit, so the value is
    // turned down before a request can be built.
    settings.setValue("DefaultPassword", QString(200, QLatin1Char('x')));
    // Puts the value into the file before start() opens the window, so that the action finds it
    // there.
    settings.sync();
    start({simDevice(1, "127.0.5.10")});
    test::ModalScript script;
    script.then(setAddressAndOk("127.0.5.20")).then(closeBox);
    QTest::mouseClick(button("setIp"), Qt::LeftButton);

    EXPECT_TRUE(script.done());
    ASSERT_EQ(script.texts().size(), 1u);
    EXPECT_TRUE(script.texts()[0].startsWith("The default password in the settings file (DefaultPassword in "
                                             "[General]) is longer than 127 characters"))
        << script.texts()[0].toStdString();
    EXPECT_FALSE(script.texts()[0].contains("Error code")) << "the device is not to blame";
    EXPECT_EQ(netConfigRequests(), 0u);
    EXPECT_EQ(simulator->devices()[0].ipAddress, address("127.0.5.10"));
}

// The ways through the set-address flow that show no message box: what each
// sends, what the device ends with, and what the browser is asked to open.
TEST_F(DeviceActionsTest, SetAddressFlowsThatEndQuietly)
{
    const struct {
        const char* what;
        const char* defaultPasswordSetting; // none: the setting is absent
        const char* devicePassword;
        const char* deviceAddress;
        const char* button;
        std::vector<test::ModalScript::Step> steps;
        std::size_t dialogs;
        std::size_t netConfigRequests;
        std::size_t rebootRequests;
        const char* addressAfter;
        std::vector<QString> opened;
    } cases[] = {
        {"the DefaultPassword setting is the first attempt",
         "site",
         "site",
         "127.0.5.10",
         "setIp",
         {setAddressAndOk("127.0.5.21")},
         1,
         1,
         1,
         "127.0.5.21",
         {}},
        {"an empty password is sent as empty",
         nullptr,
         "",
         "127.0.5.10",
         "setIp",
         {setAddressAndOk("127.0.5.22"), enterPassword("")},
         2,
         2,
         1,
         "127.0.5.22",
         {}},
        {"a cancelled password sends nothing further",
         nullptr,
         "secret",
         "127.0.5.10",
         "setIp",
         {setAddressAndOk("127.0.5.20"), cancel},
         2,
         1,
         0,
         "127.0.5.10",
         {}},
        {"Cancel sends nothing", nullptr, "qhzt", "127.0.5.10", "setIp", {cancel}, 1, 0, 0, "127.0.5.10", {}},
        {"Configure on a device without address sets one first, without reboot",
         nullptr,
         "qhzt",
         "0.0.0.0",
         "configure",
         {setAddressAndOk("127.0.5.40")},
         1,
         1,
         0,
         "127.0.5.40",
         {"http://127.0.5.40"}},
        {"Configure stops when Set IP is cancelled",
         nullptr,
         "qhzt",
         "0.0.0.0",
         "configure",
         {cancel},
         1,
         0,
         0,
         "0.0.0.0",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QSettings settings(QString::fromStdString(profile.filePath()), QSettings::IniFormat);
        // The cases share one settings file, so an absent setting has to be removed explicitly.
        // Otherwise the "site" of the first case would still be tried in the ones after it.
        if (c.defaultPasswordSetting != nullptr)
            settings.setValue("DefaultPassword", c.defaultPasswordSetting);
        else
            settings.remove("DefaultPassword");
        settings.sync();
        start({simDevice(1, c.deviceAddress, c.devicePassword)});
        // The list belongs to the fixture and is compared whole, so addresses opened by the
        // previous case must not remain.
        opened.clear();
        test::ModalScript script;
        for (const auto& step : c.steps)
            script.then(step);
        QTest::mouseClick(button(c.button), Qt::LeftButton);
        EXPECT_TRUE(script.done());
        EXPECT_EQ(script.titles().size(), c.dialogs);
        EXPECT_TRUE(script.texts().empty()) << "no message box";
        // The number belongs to this case alone, because start() has made a new simulator with its
        // counts at zero.
        EXPECT_EQ(netConfigRequests(), c.netConfigRequests);
        EXPECT_EQ(simulator->requestCount(RebootRequest), c.rebootRequests);
        EXPECT_EQ(simulator->devices()[0].ipAddress, address(c.addressAfter));
        EXPECT_EQ(opened, c.opened);
    }
}

// The list is rebuilt behind the open dialog and its selected row now shows
// another device: the change still goes to the device the dialog shows.
TEST_F(DeviceActionsTest, SetIpActsOnItsOwnDeviceWhenTheListChangesBehindIt)
{
    // Sorted by address, device 1 is in the first row, and the Set IP dialog opens for it.
    start({simDevice(1, "127.0.5.10"), simDevice(2, "127.0.5.11")});
    test::ModalScript script;
    script.then([&](QWidget* dialog) {
        // The record is copied out during the walk and put back afterwards, so the table is not
        // changed while it is being iterated.
        DeviceRecord moved{};
        deviceTable().forEachDevice([&](const DeviceView& device) {
            if (device.mac[5] == 2)
                moved = recordOf(device);
        });
        moved.ipAddress = address("127.0.5.1"); // now sorts first
        deviceTable().addOrReplace(moved);
        rebuildList();
        EXPECT_EQ(window->currentDevice()->mac[5], 2) << "the selected row shows the other device now";
        setAddressAndOk("127.0.5.30")(dialog);
    });
    QTest::mouseClick(button("setIp"), Qt::LeftButton);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(simulator->devices()[0].ipAddress, address("127.0.5.30"));
    EXPECT_EQ(simulator->devices()[1].ipAddress, address("127.0.5.11"));
}

// Settings that break an address rule are shown before anything is sent: a
// hard rule sends the user back to the dialog, a soft one lets them go on.
TEST_F(DeviceActionsTest, AddressRulesAreCheckedBeforeAnythingIsSent)
{
    const struct {
        const char* address;
        const char* mask;
        const char* gateway;
        QMessageBox::StandardButton answer;
        const char* shown; // a part of the box's text
        bool sent;
        const char* focused; // where the user goes back to
    } cases[] = {
        {"127.0.5.20", "255.0.255.0", "0.0.0.0", QMessageBox::Ok, "255.0.255.0 has gaps", false, "subnetMask"},
        {"127.255.255.255", "255.0.0.0", "0.0.0.0", QMessageBox::Ok, "broadcast address", false, "address"},
        {"127.0.5.20", "255.0.0.0", "127.0.5.20", QMessageBox::Ok, "own address", false, "gateway"},
        {"127.0.5.11", "255.0.0.0", "0.0.0.0", QMessageBox::No, "already used by the device 02:00:00:00:00:02", false,
         "address"},
        {"127.0.5.21", "255.255.255.0", "10.0.0.1", QMessageBox::Yes, "outside the subnet", true, nullptr},
    };
    for (const auto& c : cases) {
        start({simDevice(1, "127.0.5.10"), simDevice(2, "127.0.5.11")});
        test::ModalScript script;
        // Turns null by itself when the dialog is destroyed, which the last check of the loop uses
        // to see that it has gone.
        QPointer<QWidget> setIp;
        QString focusedAfter;
        int focusPolls = 0;
        script
            .then([&](QWidget* dialog) {
                setIp = dialog;
                dialog->findChild<IpAddressEdit*>("address")->setAddress(ntohl(address(c.address)));
                dialog->findChild<IpAddressEdit*>("subnetMask")->setAddress(ntohl(address(c.mask)));
                dialog->findChild<IpAddressEdit*>("gateway")->setAddress(ntohl(address(c.gateway)));
                test::click(dialog, "ok");
            })
            .then([&](QWidget* box) {
                test::clickMessageBoxButton(box, c.answer);
                if (c.sent)
                    return;
                // Back in the dialog once the box has gone: leave it with Cancel.
                // Polled rather than waited for: a wait here would nest inside the box's own loop.
                auto* poll = new QTimer(setIp);
                QObject::connect(poll, &QTimer::timeout, [&, poll] {
                    // As long as the message box is on top, it is the active modal widget and the
                    // focus says nothing yet.
                    if (QApplication::activeModalWidget() != setIp)
                        return;
                    QWidget* focused = setIp->focusWidget();
                    // The focus sits on a part inside the address field, so the field's own name
                    // is found on the parent.
                    focusedAfter = focused ? focused->parentWidget()->objectName() : QString();
                    // Focus may return a moment after the box closes, so a wrong field is
                    // tolerated for 99 ticks of 10 ms, roughly a second. On the 100th the dialog
                    // is cancelled anyway: the test then fails on the focus check instead of
                    // hanging.
                    if (focusedAfter != c.focused && ++focusPolls < 100)
                        return;
                    // Stopped before the click, so that no further tick can press Cancel a second
                    // time.
                    poll->stop();
                    test::click(setIp, "cancel");
                });
                poll->start(10);
            });
        QTest::mouseClick(button("setIp"), Qt::LeftButton);
        EXPECT_TRUE(script.done()) << c.address;
        ASSERT_EQ(script.texts().size(), 1u) << c.address;
        EXPECT_TRUE(script.texts()[0].contains(QString::fromLatin1(c.shown))) << script.texts()[0].toStdString();
        EXPECT_EQ(script.texts()[0].endsWith("\n\nSend these settings anyway?"), c.answer != QMessageBox::Ok)
            << c.address;
        EXPECT_EQ(netConfigRequests(), c.sent ? 1u : 0u) << c.address;
        EXPECT_EQ(focusedAfter, c.focused ? QString::fromLatin1(c.focused) : QString()) << c.address;
        EXPECT_EQ(setIp, nullptr) << "the dialog has closed";
    }
    // The simulator is still the one from the last case, whose settings were sent after Yes.
    EXPECT_EQ(simulator->devices()[0].ipAddress, address("127.0.5.21"));
}

// No reply, and the search for the device afterwards finds none either.
TEST_F(DeviceActionsTest, NoReplyAndNoDeviceFoundSaysItIsNotKnownWithoutAskingForAPassword)
{
    start({simDevice(1, "127.0.5.10")});
    // A device the simulator does not know never answers.
    DeviceRecord stranger = test::deviceRecord(0x99).ip("127.0.5.99");
    // Added to the table only, so the window lists the device while nothing on the network has its
    // MAC.
    deviceTable().addOrReplace(stranger);
    rebuildList();
    window->deviceList().selectionModel()->setCurrentIndex(
        window->model().index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_EQ(window->currentDevice()->mac[5], 0x99);

    test::ModalScript script;
    // Silence is not a refusal, so no password step is queued: a prompt would take the place of
    // the message box and the script would not fit.
    script.then(setAddressAndOk("127.0.5.98")).then(closeBox);
    QTest::mouseClick(button("setIp"), Qt::LeftButton);
    EXPECT_TRUE(script.done());
    ASSERT_EQ(script.texts().size(), 1u);
    EXPECT_EQ(script.texts()[0], QString::fromLatin1(texts::ChangeUnconfirmed));
}

// Replies of the given message types dropped on their way in, for as long as
// the object lives: a change, or its restart, confirmed by no reply.
class LostReplies {
public:
    // The table's name is fixed, so only one object may exist at a time: a second would add its
    // rules to the same table, and whichever ended first would remove them all.
    explicit LostReplies(std::initializer_list<MessageType> types)
    {
        std::string command =
            "nft add table inet lost && nft add chain inet lost in '{ type filter hook input priority 0; }'";
        // One rule for each type. The match reads 16 bits starting 96 bits, or 12 bytes, into the
        // transport header; the UDP header takes 8 of them, so the type is read 4 bytes into the
        // payload. Other messages from port 2362 still get through, which keeps the search for the
        // device working.
        for (const MessageType type : types)
            command += " && nft add rule inet lost in udp sport 2362 @th,96,16 " + std::to_string(type) + " drop";
        // The commands are joined by &&, so the first that fails ends the chain with a non-zero
        // status and made() reports false.
        made_ = std::system(command.c_str()) == 0;
    }
    // Deleting the table takes its chain and rules with it. It is tried even if the set-up failed
    // half-way, hence the ignored result and the discarded error output.
    ~LostReplies() { [[maybe_unused]] const int ignored = std::system("nft delete table inet lost 2>/dev/null"); }
    bool made() const { return made_; }

private:
    bool made_ = false;
};

// What the window says when the device's replies to a change are lost: it
// looks for the device by its MAC and says what is true, never that setting
// the address failed.
TEST_F(DeviceActionsTest, LostRepliesToAChangeAreReportedAsWhatTheDeviceDid)
{
    const struct {
        const char* what;
        std::initializer_list<MessageType> lost;
        const char* shown; // the one box's text, or none
    } cases[] = {
        {"the restart's reply lost", {RebootReply}, texts::RestartUnconfirmed},
        {"both replies lost", {NetConfigReply, RebootReply}, texts::RestartUnconfirmed},
        {"the change's reply lost, the search finds it moved", {NetConfigReply}, nullptr},
    };
    int next = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start({simDevice(1, "127.0.5.10")});
        // Created after start(), so the first discovery runs undisturbed, and destroyed at the end
        // of the pass, before the next case starts its own.
        const LostReplies lost(c.lost);
        ASSERT_TRUE(lost.made()) << "nft could not drop the replies";
        const std::string moved = "127.0.5." + std::to_string(next++);
        test::ModalScript script;
        script.then(setAddressAndOk(moved.c_str())).then(closeBox);
        QTest::mouseClick(button("setIp"), Qt::LeftButton);
        // The closing step is queued in each case, even where no box is expected. In the last case
        // it must remain unused, so there an unfinished script is the right outcome.
        EXPECT_EQ(script.done(), c.shown != nullptr);
        EXPECT_EQ(script.texts(),
                  c.shown ? std::vector<QString>{QString::fromLatin1(c.shown)} : std::vector<QString>{});
        EXPECT_EQ(simulator->devices()[0].ipAddress, address(moved.c_str()));
        // A lower bound, because a request whose reply is lost may be sent again.
        EXPECT_GE(simulator->requestCount(RebootRequest), 1u);
    }
}

// The range end to end with one refusal in the middle; the summary's saved
// record is, field for field, what apply --record writes for the same devices.
TEST_F(DeviceActionsTest, AssignAddressesGivesARangeAskingOncePerBatchAndRecordsItAsApplyDoes)
{
    // One device for each outcome: the first accepts the default password, the second refuses both
    // the default and the entered "secret", the third refuses the default and accepts "secret".
    // All start without an address, so the new ones are their first.
    const std::vector<SimDevice> devices = {simDevice(1, "0.0.0.0"), simDevice(2, "0.0.0.0", "other"),
                                            simDevice(3, "0.0.0.0", "secret")};
    start(devices);
    // Ctrl+A as Shift/Ctrl clicks would: all three rows, in list order.
    window->deviceList().selectAll();
    ASSERT_EQ(window->selectedRecords().size(), 3u);

    QTemporaryDir folder;
    test::ModalScript script;
    QStringList preview;
    script
        .then([&](QWidget* dialog) {
            dialog->findChild<IpAddressEdit*>("start")->setAddress(ntohl(address("127.0.5.30")));
            dialog->findChild<IpAddressEdit*>("subnetMask")->setAddress(ntohl(address("255.0.0.0")));
            dialog->findChild<IpAddressEdit*>("gateway")->setAddress(0);
            auto* table = dialog->findChild<QTableWidget*>("preview");
            // Column 3 holds the planned address. It is read before OK, to compare the preview
            // with what the devices receive later.
            for (int row = 0; row < table->rowCount(); ++row)
                preview << table->item(row, 3)->text();
            test::click(dialog, "ok");
        })
        .then([](QWidget* progress) { EXPECT_EQ(progress->objectName(), "assignProgress"); })
        .then(enterPassword("secret")) // device 2 refuses the default, then this one too
        .then([](QWidget* box) { test::click(box, "saveRecord"); })
        .then([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            // Typed as a user would, without a suffix: the chosen type gives it.
            dialog->selectNameFilter(QString::fromLatin1(texts::JsonLinesFilter));
            // Selecting the filter from code does not send the signal that a user's choice would,
            // so it is sent by hand for whatever listens to it.
            emit dialog->filterSelected(QString::fromLatin1(texts::JsonLinesFilter));
            dialog->setDirectory(folder.path());
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("site"));
            // accept is protected in QFileDialog, so it is called by name. Being queued, it closes
            // the dialog after this step has returned and not from inside it.
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        });
    // Returns only when the whole run is over, from the first dialog to the saved file, so the
    // checks below see the final state.
    window->assignAddresses();

    EXPECT_TRUE(script.done());
    EXPECT_EQ(preview, (QStringList{"127.0.5.30", "127.0.5.31", "127.0.5.32"}));
    // Device 3 took the entered password without a second prompt.
    EXPECT_EQ(script.titles(),
              (std::vector<QString>{"Assign Addresses", "Assign Addresses", "Enter Password", "Assign Addresses",
                                    QString::fromLatin1(texts::SaveRecordCaption)}));
    EXPECT_TRUE(script.texts().back().startsWith("2 of 3 devices were given their new address."))
        << script.texts().back().toStdString();
    EXPECT_EQ(simulator->devices()[0].ipAddress, address("127.0.5.30"));
    EXPECT_EQ(simulator->devices()[1].ipAddress, 0u);
    EXPECT_EQ(simulator->devices()[2].ipAddress, address("127.0.5.32"));
    EXPECT_EQ(netConfigRequests(), 5u); // 1, then 2 twice, then 3 twice
    // Only "site" was typed, so finding site.jsonl also shows that the suffix came from the chosen
    // file type.
    std::vector<nlohmann::ordered_json> saved = test::recordLines(folder.filePath("site.jsonl").toStdString());

    // The same devices afresh, the same addresses as a plan.
    start(devices);
    const QString plan = folder.filePath("site.csv");
    // The stream is a temporary that closes at the end of this statement, so the plan is complete
    // on disk before the command reads it.
    std::ofstream(plan.toStdString()) << "02:00:00:00:00:01,127.0.5.30,255.0.0.0,0.0.0.0\n"
                                         "02:00:00:00:00:02,127.0.5.31,255.0.0.0,0.0.0.0\n"
                                         "02:00:00:00:00:03,127.0.5.32,255.0.0.0,0.0.0.0\n";
    const QString record = folder.filePath("apply.jsonl");
    // The same "secret" arrives on standard input here, so the devices meet the same two passwords
    // as in the window. XDG_CONFIG_HOME points into the temporary folder, which keeps the user's
    // own settings out of the run.
    const test::CliRun applied = test::runCli({"apply", plan.toStdString(), "--probe", "--password-stdin", "--record",
                                               record.toStdString(), "--quiet-wait", "100"},
                                              "secret\n", {{"XDG_CONFIG_HOME", folder.path().toStdString()}});
    EXPECT_EQ(applied.exitCode, 4) << applied.err;
    std::vector<nlohmann::ordered_json> written = test::recordLines(record.toStdString());

    ASSERT_EQ(saved.size(), 3u);
    ASSERT_EQ(written.size(), 3u);
    for (std::size_t i = 0; i < saved.size(); ++i) {
        // Each has its own time, and the window's changes come from no plan line.
        EXPECT_EQ(saved[i]["time"].get<std::string>().size(), std::string("2026-12-25T07:12:03Z").size());
        EXPECT_EQ(saved[i]["line"], 0);
        EXPECT_EQ(written[i]["line"], i + 1);
        for (auto* line : {&saved[i], &written[i]}) {
            // The two fields that rightly differ are taken out, so the comparison below can cover
            // the rest of the record whole, including fields added later.
            line->erase("time");
            line->erase("line");
        }
        EXPECT_EQ(saved[i], written[i]) << "device " << i + 1;
    }
    EXPECT_EQ(saved[1]["result"], "refused");
    EXPECT_EQ(saved[1]["message"], "refused (error code 4); message from device: Invalid password");
    EXPECT_EQ(saved[2]["steps"], nlohmann::ordered_json::parse(R"([{"step":"set","result":"ok"},
        {"step":"confirm","result":"ok"}, {"step":"page","result":"ok"}])"));
}

// No modal script is needed: the device has an address and serves its page, so each way in leads
// to the browser without a dialog.
TEST_F(DeviceActionsTest, ConfigureOpensThePageFromEveryEntry)
{
    const struct {
        const char* how;
        std::function<void(DiscoveryDialog&)> act;
    } entries[] = {
        {"the Configure button",
         [](DiscoveryDialog& w) { QTest::mouseClick(w.findChild<QPushButton*>("configure"), Qt::LeftButton); }},
        {"double-click",
         [](DiscoveryDialog& w) {
             const QRect row = w.deviceList().visualRect(w.model().index(0, 1));
             // A real double-click: the first click, then the second.
             QTest::mouseClick(w.deviceList().viewport(), Qt::LeftButton, {}, row.center());
             QTest::mouseDClick(w.deviceList().viewport(), Qt::LeftButton, {}, row.center());
         }},
        {"Enter on the list", [](DiscoveryDialog& w) { QTest::keyClick(&w.deviceList(), Qt::Key_Return); }},
    };
    for (const auto& entry : entries) {
        start({simDevice(1, "127.0.5.10"), simDevice(2, "127.0.5.11")});
        window->deviceList().setFocus();
        entry.act(*window);
        // Comparing the whole list also shows that the page was opened once only, although the
        // double-click entry sends two mouse actions.
        EXPECT_EQ(opened, std::vector<QString>{"http://127.0.5.10"}) << entry.how;
        opened.clear();
    }
}

TEST_F(DeviceActionsTest, ConfigureReportsAProbeFailureAndAFailedOpen)
{
    const struct {
        bool http;
        bool openSucceeds;
        const char* shown;
    } cases[] = {
        {false, true, "The device is not responding."},
        // What helps on Linux, and the address whole on its own line.
        {true, false,
         "Configuring the properties requires a web browser, but none could be started. Set a default web browser "
         "for your desktop (xdg-open opens addresses with it), or enter the following address in a browser "
         "yourself to configure the device:\n\nhttp://127.0.5.10"},
    };
    for (const auto& c : cases) {
        // Kept in the fixture, so it has to be set anew for each case; the opener reads it when
        // the page is about to open.
        openSucceeds = c.openSucceeds;
        start({simDevice(1, "127.0.5.10")}, c.http);
        test::ModalScript script;
        QWidget* owner = nullptr;
        script.then([&](QWidget* box) {
            owner = box->parentWidget();
            closeBox(box);
        });
        QTest::mouseClick(button("configure"), Qt::LeftButton);
        EXPECT_TRUE(script.done());
        EXPECT_EQ(script.texts(), std::vector<QString>{c.shown});
        EXPECT_EQ(script.titles(), std::vector<QString>{"Quillmere"});
        EXPECT_EQ(owner, window.get());
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        // With no web page the probe fails and the browser is not tried. In the second case it is
        // tried and fails, so the address has been recorded all the same.
        EXPECT_EQ(opened.size(), c.http ? 1u : 0u);
        opened.clear();
    }
}

// What a box says, as the case names it: each text by the words before its
// first blank to fill; a question is SendAnyway, anything else a rule's own.
ActionText shownTextId(const QMessageBox& box)
{
    // Looked at first, because only the question has a Yes button and its wording starts with that
    // of the rule it asks about.
    if (box.button(QMessageBox::Yes) != nullptr)
        return ActionText::SendAnyway;
    const std::pair<ActionText, const char*> known[] = {
        {ActionText::NotResponding, texts::NotResponding},
        {ActionText::NoBrowser, texts::NoBrowser},
        {ActionText::SetIpFailed, texts::SetIpFailed},
        {ActionText::SetIpRefused, texts::SetIpRefused},
        {ActionText::RestartUnconfirmed, texts::RestartUnconfirmed},
        {ActionText::ChangeUnconfirmed, texts::ChangeUnconfirmed},
        {ActionText::DefaultPasswordTooLong, texts::DefaultPasswordTooLong},
        {ActionText::PasswordTooLong, texts::PasswordTooLong},
    };
    // A text is compared up to its first '%': one that reads "Code: %1" would match a box starting
    // with "Code: ", and one without '%' is compared whole. The first match wins, so the order
    // counts if one beginning is contained in another, and a text starting with '%' would match
    // anything.
    for (const auto& [id, text] : known)
        if (box.text().startsWith(QString::fromLatin1(text).section(QLatin1Char('%'), 0, 0)))
            return id;
    // Whatever matches no known text is taken for an address rule, so a new kind of message needs
    // an entry above or it will be reported as a rule.
    return ActionText::AddressRule;
}

// The device actions' cases through this window's own buttons and dialogs.
// A device that answers nothing cannot be listed, so its case is not run here.
TEST_F(DeviceActionsTest, EveryDeviceActionCase)
{
    for (const test::ActionCase& c : test::actionCases()) {
        if (c.silent)
            continue;
        SCOPED_TRACE(c.name);
        QSettings settings(QString::fromStdString(profile.filePath()), QSettings::IniFormat);
        settings.setValue("DefaultPassword", QString::fromStdString(c.defaultPassword));
        settings.sync();
        SimDevice device = simDevice(1, c.hasAddress ? test::ActionDeviceAddress : "0.0.0.0", c.devicePassword);
        start({device, simDevice(2, test::ActionOtherAddress)}, c.webPage);
        openSucceeds = c.browserOpens;
        opened.clear();

        // A copy, because the answers are used up one by one. An entry without a value, or running
        // out of entries, means that the prompt is cancelled.
        std::deque<std::optional<std::string>> passwords(c.passwords.begin(), c.passwords.end());
        std::vector<ActionText> said;
        int prompts = 0;
        // One step serves all dialogs and decides by what is shown, because their kind and order
        // differ from case to case. It also keeps a tally of prompts and texts, which is compared
        // with the case afterwards.
        const auto answer = [&](QWidget* shown) {
            if (shown->objectName() == "setIpDialog") {
                shown->findChild<IpAddressEdit*>("address")->setAddress(ntohl(address(c.entered)));
                shown->findChild<IpAddressEdit*>("gateway")->setAddress(ntohl(address(c.gateway)));
                test::click(shown, "ok");
            } else if (shown->objectName() == "passwordDialog") {
                ++prompts;
                const std::optional<std::string> next = passwords.empty() ? std::nullopt : passwords.front();
                if (!passwords.empty())
                    passwords.pop_front();
                if (next)
                    enterPassword(next->c_str())(shown);
                else
                    cancel(shown);
            } else if (auto* box = qobject_cast<QMessageBox*>(shown)) {
                said.push_back(shownTextId(*box));
                if (said.back() == ActionText::SendAnyway)
                    test::clickMessageBoxButton(box, c.sendAnyway ? QMessageBox::Yes : QMessageBox::No);
                else
                    closeBox(box);
                // The delay lets the box close first. The callback captures nothing and checks
                // which dialog is active, so it does nothing where no Set IP dialog is left, such
                // as after a failed Configure.
                if (!c.sent) // the dialog stays open for the settings to be mended: leave it
                    QTimer::singleShot(100, [] {
                        if (QWidget* dialog = QApplication::activeModalWidget())
                            if (dialog->objectName() == "setIpDialog")
                                test::click(dialog, "cancel");
                    });
            }
        };
        // Configure also begins with the Set IP dialog when the device has no address yet.
        const bool setIpShown = c.action == test::DeviceAction::SetIp || !c.hasAddress;
        test::ModalScript script;
        // The script needs one step for each dialog. A Set IP action with one password prompt and
        // one message box, for example, gives 1 + 1 + 1 = 3.
        const std::size_t dialogs = (setIpShown ? 1 : 0) + static_cast<std::size_t>(c.passwordPrompts) + c.said.size();
        for (std::size_t i = 0; i < dialogs; ++i)
            script.then(answer);
        QTest::mouseClick(button(c.action == test::DeviceAction::SetIp ? "setIp" : "configure"), Qt::LeftButton);
        // The checks wait until no modal dialog is left. Events keep running meanwhile, so a
        // delayed Cancel can still do its work.
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);

        EXPECT_TRUE(script.done());
        EXPECT_EQ(said, c.said);
        EXPECT_EQ(prompts, c.passwordPrompts);
        EXPECT_EQ(netConfigRequests(), c.netConfigRequests);
        EXPECT_EQ(simulator->requestCount(RebootRequest), c.restartRequests);
        EXPECT_EQ(simulator->devices()[0].ipAddress, address(c.addressAfter));
        const QString page = QStringLiteral("http://") + QString::fromLatin1(c.addressAfter);
        // A browser that fails to start still leaves the address in the list, because the opener
        // records it before it reports failure. That is why the page is expected in this case too,
        // although it was not opened.
        EXPECT_EQ(opened, c.pageOpened || !c.browserOpens ? std::vector<QString>{page} : std::vector<QString>{});
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the busy pointer is gone";
    }
}

} // namespace
} // namespace quillmere
