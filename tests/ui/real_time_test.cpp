// The user interface's own pauses at their real length.
#include <chrono>

#include <arpa/inet.h>

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "discovery/device_table.h"
#include "discovery/worker.h"
#include "discovery/worker_host.h"
#include "protocol/channel.h"
#include "settings/settings_profile.h"
#include "tests/support/isolation.h"
#include "tests/ui/ui_test_support.h"
#include "tools/devsim/simulator.h"
#include "ui/discovery_dialog.h"
#include "ui/ip_address_edit.h"
#include "ui/platform_qt/window_messages.h"

namespace quillmere {
namespace {

using Clock = std::chrono::steady_clock;

// Drops the worker's notices, so the test has to hand the window its update itself. A message box
// asked for by the worker fails the test and puts its text in the output.
class NoHost : public WorkerHost {
public:
    void postUpdateDiscovery() override {}
    void postFinishedDiscovery() override {}
    void runAdapterChoice() override {}
    void showMessageBox(const std::string&, const std::string& text) override { ADD_FAILURE() << text; }
    void exitProcess(int) override {}
};

TEST(RealTime, RefreshPausesAndAChangedAddressSettlesBeforeItsProbe)
{
    test::requireIsolatedNetwork();
    test::ensureApplication();
    NoHost host;
    ASSERT_EQ(setUpProtocolSocket(host), SetUpResult::Ready);

    devsim::SimDevice device;
    device.mac = {0x02, 0, 0, 0, 0, 1};
    device.ipAddress = htonl(0x7F00050Au); // 127.0.5.10
    devsim::SimulatorOptions options;
    options.rebootSilenceMs = 0;
    devsim::Simulator simulator({device}, options);
    ASSERT_TRUE(simulator.start()) << simulator.error();
    runDiscoveryCycle(protocolDatagrams(), host);

    SettingsProfile profile;
    DiscoveryDialog window(profile);
    window.show();
    // NoHost posts nothing, and the discovery cycle ran before the window existed. sendEvent()
    // returns only once the event is handled, so the window has dealt with the update before a
    // button is clicked.
    QEvent update(updateDiscoveryMessage());
    QCoreApplication::sendEvent(&window, &update);

    // The script has to be in place before the click below, which returns only after the dialog
    // has been answered.
    test::ModalScript script;
    script.then([](QWidget* dialog) {
        // setAddress() is given host byte order, while the device table holds network order, hence
        // the htonl() around the same value in the check further down.
        dialog->findChild<IpAddressEdit*>("address")->setAddress(0x7F000514u); // 127.0.5.20
        test::click(dialog, "ok");
    });
    const auto changeStart = Clock::now();
    QTest::mouseClick(window.findChild<QPushButton*>("setIp"), Qt::LeftButton);
    EXPECT_TRUE(script.done());
    // The probe found the device at its new address: a new discovery, which
    // keeps it there.
    EXPECT_EQ(deviceTable().count(), 1u);
    deviceTable().forEachDevice([](const DeviceView& stored) { EXPECT_EQ(stored.ipAddress, htonl(0x7F000514u)); });
    // Only a lower bound is checked, so a slow machine cannot fail it. The time measured includes
    // opening and answering the dialog.
    EXPECT_GE(Clock::now() - changeStart, std::chrono::milliseconds(2000));

    const auto refreshStart = Clock::now();
    QTest::mouseClick(window.findChild<QPushButton*>("refresh"), Qt::LeftButton);
    EXPECT_GE(Clock::now() - refreshStart, std::chrono::milliseconds(200));
}

} // namespace
} // namespace quillmere
