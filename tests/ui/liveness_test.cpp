// A real window under Xvfb: it answers the window manager's liveness ping
// through every wait of the program and through a flood of replies, while
// the waits still take their time and the user still cannot act meanwhile.
#include <chrono>

#include <arpa/inet.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QPushButton>
#include <QTest>

#include "discovery/device_table.h"
#include "protocol/timing.h"
#include "settings/settings_profile.h"
#include "tests/support/engine_state.h"
#include "tests/support/isolation.h"
#include "tests/support/sanitizer_slowdown.h"
#include "tests/support/fake_click.h"
#include "tests/support/liveness_pinger.h"
#include "tests/ui/ui_test_support.h"
#include "tools/devsim/simulator.h"
#include "presentation/window_texts.h"
#include "ui/device_list_model.h"
#include "ui/discovery_dialog.h"
#include "ui/ip_address_edit.h"

namespace quillmere {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The desktop's own patience is a few seconds; the promise is 200 ms, and a
// loaded CI machine gets some room on top.
constexpr milliseconds AnswerBound = milliseconds(500) * test::SanitizerSlowdown;

TEST(Liveness, TheWindowAnswersThroughEveryWait)
{
    test::requireIsolatedNetwork();
    qputenv("QT_QPA_PLATFORM", "xcb");
    test::ensureApplication();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "needs a real display (xvfb-run)";
    Timing limits;
    limits.probeLimit = milliseconds(2000);
    limits.replyWait = milliseconds(2000);
    test::resetEngineState(limits);

    // One device with an address but no web page: the probe is refused until
    // it gives up. After a reboot it is silent, so an exchange gets no reply.
    devsim::SimDevice device;
    device.mac = {0x02, 0, 0, 0, 0, 1};
    device.ipAddress = htonl(0x7F00050Au); // 127.0.5.10
    device.subnetMask = htonl(0xFF000000u);
    // And one that floods every discovery with copies of its reply for 2 s.
    devsim::SimDevice flooding;
    flooding.mac = {0x02, 0, 0, 0, 0, 2};
    flooding.ipAddress = htonl(0x7F0005C8u); // 127.0.5.200, listed after the first
    flooding.floodMs = 2000;
    devsim::SimulatorOptions options;
    options.http = false;
    options.rebootSilenceMs = 30000;
    devsim::Simulator simulator({device, flooding}, options);
    ASSERT_TRUE(simulator.start()) << simulator.error();

    SettingsProfile profile;
    DiscoveryDialog window(profile);
    test::DetachedWorker worker(&window, profile);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    test::LivenessPinger pinger(static_cast<std::uint32_t>(window.winId()), milliseconds(20));
    ASSERT_TRUE(pinger.connected());

    const auto expectAnswered = [&](const char* step, Clock::time_point from, milliseconds atLeast) {
        const auto to = Clock::now();
        EXPECT_GE(to - from, atLeast) << step << ": the wait kept its length";
        // Pings sent just now may still be on their way.
        QTest::qWait(2 * static_cast<int>(AnswerBound.count()));
        EXPECT_LT(pinger.worstWait(from, to), AnswerBound) << step;
        EXPECT_GT(pinger.answeredCount(from, to), 0u) << step;
        std::printf("%-44s %6lld ms, worst ping answer %4lld ms\n", step,
                    static_cast<long long>(std::chrono::duration_cast<milliseconds>(to - from).count()),
                    static_cast<long long>(pinger.worstWait(from, to).count()));
    };

    // Launch: the first cycle holds the table for a quiet second after the
    // last new device (copies change nothing, so the flood does not prolong
    // it); the flood's thousands of copies make one rebuild.
    int rebuilds = 0;
    QObject::connect(&window.model(), &QAbstractItemModel::modelReset, [&] { ++rebuilds; });
    auto start = Clock::now();
    worker.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.model().state() == DeviceListModel::State::Devices; }, 8000));
    expectAnswered("launch: a flooded first cycle and its list", start, timing().quietWait);
    EXPECT_EQ(window.model().rowCount(), 2);
    EXPECT_EQ(rebuilds, 1);

    // Refresh by a real click, then again while the cycle it started runs.
    QPushButton* refresh = window.findChild<QPushButton*>("refresh");
    const QPoint refreshCentre = refresh->mapToGlobal(refresh->rect().center());
    int refreshes = 0;
    QObject::connect(refresh, &QPushButton::clicked, [&] { ++refreshes; });
    start = Clock::now();
    ASSERT_TRUE(test::fakeClick(refreshCentre.x(), refreshCentre.y())) << "XTest";
    ASSERT_TRUE(QTest::qWaitFor([&] { return refreshes == 1; }, 5000)) << "a real click outside a wait refreshes";
    QTest::mouseClick(refresh, Qt::LeftButton);
    expectAnswered("Refresh waiting for a running cycle", start, milliseconds(1000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.model().state() == DeviceListModel::State::Devices; }, 8000));

    // Configure: the probe is refused until its limit. Meanwhile the wait
    // cursor shows, and a real click on Refresh does nothing.
    test::ModalScript notResponding;
    notResponding.then([](QWidget* box) { test::clickMessageBoxOk(box); });
    bool waitCursorShown = false;
    const int refreshesBefore = refreshes;
    int refreshesDuringTheWait = -1;
    QTimer::singleShot(500, [&] {
        waitCursorShown = QGuiApplication::overrideCursor() != nullptr
                          && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
        test::fakeClick(refreshCentre.x(), refreshCentre.y());
    });
    QTimer::singleShot(1500, [&] { refreshesDuringTheWait = refreshes - refreshesBefore; });
    start = Clock::now();
    QTest::mouseClick(window.findChild<QPushButton*>("configure"), Qt::LeftButton);
    EXPECT_TRUE(waitCursorShown);
    EXPECT_EQ(refreshesDuringTheWait, 0) << "no user input reaches the window during the wait";
    EXPECT_TRUE(notResponding.done());
    EXPECT_EQ(notResponding.texts(), std::vector<QString>{"The device is not responding."});
    expectAnswered("Configure: the probe", start, timing().probeLimit);

    // Set IP Address: exchange and reboot, the 2-second pause, the probe.
    test::ModalScript change;
    change
        .then([](QWidget* dialog) {
            dialog->findChild<IpAddressEdit*>("address")->setAddress(0x7F000514u); // 127.0.5.20
            test::click(dialog, "ok");
        })
        .then([](QWidget* box) { test::clickMessageBoxOk(box); });
    start = Clock::now();
    QTest::mouseClick(window.findChild<QPushButton*>("setIp"), Qt::LeftButton);
    EXPECT_TRUE(change.done());
    expectAnswered("Set IP Address: exchange, pause and probe", start,
                   timing().settleAfterChange + timing().probeLimit);

    // Again, while the rebooted device is silent: the exchange waits for
    // its reply in vain, then the device is looked for, in vain too.
    test::ModalScript noReply;
    noReply.then([](QWidget* dialog) { test::click(dialog, "ok"); }).then([](QWidget* box) {
        test::clickMessageBoxOk(box);
    });
    start = Clock::now();
    QTest::mouseClick(window.findChild<QPushButton*>("setIp"), Qt::LeftButton);
    EXPECT_TRUE(noReply.done());
    ASSERT_EQ(noReply.texts().size(), 1u);
    EXPECT_EQ(noReply.texts()[0], QString::fromLatin1(texts::ChangeUnconfirmed));
    expectAnswered("Set IP Address: an exchange without reply", start, timing().replyWait);
}

} // namespace
} // namespace quillmere
