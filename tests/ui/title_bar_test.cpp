// Every dialog's title as the user sees it on Wayland, where Qt draws the
// title bar itself: the dialogs are shown under a headless weston
// (tests/ui/with-weston), a screenshot is taken, and the title's ink in the
// bar must be as wide as the title drawn whole.
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "settings/settings_profile.h"
#include "tests/support/device_record_builder.h"
#include "tests/ui/ui_test_support.h"
#include "ui/about_dialog.h"
#include "ui/adapter_dialog.h"
#include "presentation/window_texts.h"
#include "ui/assign_addresses_dialog.h"
#include "ui/password_dialog.h"
#include "ui/pictures.h"
#include "ui/platform_qt/message_box.h"
#include "ui/quiet_wait_dialog.h"
#include "ui/set_ip_dialog.h"

namespace quillmere {
namespace {

// Where Qt's title bar may show the title: clear of the icon on the left and
// of the three buttons on the right, from the window's outer edges.
constexpr int IconRoom = 35;
constexpr int ButtonsRoom = 77;
constexpr int TitleBarHeight = 30;

struct Ink {
    int left = -1;
    int right = -1;
    int width() const { return left < 0 ? 0 : right - left + 1; }
};

bool differs(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 60;
}

// The columns of `rows` with a pixel unlike `background`, within [from, to).
Ink inkColumns(const QImage& image, QRgb background, int from, int to, int top, int bottom)
{
    Ink ink;
    for (int x = std::max(from, 0); x < std::min(to, image.width()); ++x)
        for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y)
            if (differs(image.pixel(x, y), background)) {
                if (ink.left < 0)
                    ink.left = x;
                ink.right = x;
                break;
            }
    return ink;
}

// The title as the bar draws it, whole: its pixel size on the application's font.
int wholeTitleInk(const QString& title)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(14);
    QImage canvas(QFontMetrics(font).horizontalAdvance(title) + 40, TitleBarHeight, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(canvas.rect().adjusted(20, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, title);
    painter.end();
    return inkColumns(canvas, qRgb(255, 255, 255), 0, canvas.width(), 0, canvas.height()).width();
}

// Spawned rather than forked: the sanitizers stop a process that forks once
// it has threads, and a Qt program has them.
QImage screenshot()
{
    QTemporaryDir folder;
    const QByteArray where = QFile::encodeName(folder.path());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, where.constData());
    char program[] = "weston-screenshooter";
    char* argv[] = {program, nullptr};
    pid_t child = 0;
    int status = -1;
    if (posix_spawnp(&child, program, &actions, nullptr, argv, environ) == 0)
        waitpid(child, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    if (status != 0) {
        ADD_FAILURE() << "weston-screenshooter did not take a screenshot";
        return {};
    }
    const QStringList shots = QDir(folder.path()).entryList({QStringLiteral("*.png")});
    EXPECT_EQ(shots.size(), 1);
    return shots.isEmpty() ? QImage() : QImage(folder.filePath(shots.front())).convertToFormat(QImage::Format_RGB32);
}

// The one window on the plain desktop: the box of what is not the desktop's colour.
QRect windowOn(const QImage& image)
{
    const QRgb desktop = image.pixel(0, 0);
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != desktop)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Shows the dialog alone, lets the compositor show its frame, and checks the
// title shown in the bar.
void expectWholeTitle(QWidget& dialog, const std::string& what)
{
    const QString title = dialog.windowTitle();
    if (!dialog.isVisible())
        dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog)) << what;
    // The frame is drawn and committed after the first expose, and the
    // dialog before this one may take a moment to go: the screenshot counts
    // once it shows this dialog's frame alone.
    QImage shot;
    QRect frame;
    for (int attempt = 0; attempt < 50 && frame.size() != dialog.frameGeometry().size(); ++attempt) {
        QTest::qWait(100);
        shot = screenshot();
        ASSERT_FALSE(shot.isNull()) << what;
        frame = windowOn(shot);
    }
    ASSERT_EQ(frame.size(), dialog.frameGeometry().size()) << what << ": the screenshot shows another window";
    EXPECT_LE(frame.width(), dialog.screen()->availableGeometry().width()) << what;
    const QRgb bar = shot.pixel(frame.center().x(), frame.top() + 3);
    const Ink shown = inkColumns(shot, bar, frame.left() + IconRoom, frame.right() + 1 - ButtonsRoom + 1,
                                 frame.top() + 3, frame.top() + TitleBarHeight - 3);
    const int whole = wholeTitleInk(title);
    EXPECT_GE(shown.width(), whole - 2) << what << ": \"" << title.toStdString() << "\" is shown " << shown.width()
                                        << " pixels wide of " << whole << " in a window " << frame.width() << " wide";
}

class TitleBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::ensureApplication();
        QApplication::setWindowIcon(picture(Picture::Program)); // as the program has it, left of the title
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("wayland")) << "run it through tests/ui/with-weston";
    }

    SettingsProfile profile;
};

TEST_F(TitleBarTest, EveryDialogShowsItsTitleWhole)
{
    const DeviceRecord device = test::deviceRecord(1).ip("10.0.0.7").subnetMask("255.0.0.0").name("Lab");
    const DeviceRecord longProduct =
        test::deviceRecord(2).ip("10.0.0.8").productText("Tarq NB-100 Network Bridge, second series, rack mount");
    const struct {
        const char* what;
        std::function<std::unique_ptr<QWidget>()> make;
    } cases[] = {
        {"About", [] { return std::make_unique<AboutDialog>(nullptr); }},
        {"Set IP Address", [&] { return std::make_unique<SetIpDialog>(nullptr, device, profile); }},
        {"Set IP Address, a long product",
         [&] { return std::make_unique<SetIpDialog>(nullptr, longProduct, profile); }},
        {"Enter Password", [] { return std::make_unique<PasswordDialog>(nullptr, "Lab", "00:0A:1B:00:00:01"); }},
        {"Choose Adapter", [&] { return std::make_unique<AdapterDialog>(profile, nullptr); }},
        {"Wait for Replies",
         [] { return std::make_unique<QuietWaitDialog>(nullptr, std::chrono::milliseconds(1000)); }},
        {"Assign Addresses",
         [&] {
             return std::make_unique<AssignAddressesDialog>(nullptr, std::vector<DeviceRecord>{device},
                                                            std::vector<DeviceRecord>{device});
         }},
    };
    for (const auto& c : cases) {
        std::unique_ptr<QWidget> dialog = c.make();
        expectWholeTitle(*dialog, c.what);
    }
}

TEST_F(TitleBarTest, MessageBoxShowsItsTitleWhole)
{
    test::ModalScript script;
    script.then([](QWidget* box) {
        expectWholeTitle(*box, "message box");
        test::clickMessageBoxOk(box);
    });
    showProgramMessage(nullptr, QString::fromLatin1(texts::NotResponding));
    EXPECT_TRUE(script.done());
}

// A title longer than the screen cannot be shown whole: the dialog keeps to the screen.
TEST_F(TitleBarTest, DialogKeepsToTheScreen)
{
    const DeviceRecord device = test::deviceRecord(3).ip("10.0.0.9").productText(std::string(254, 'W'));
    SetIpDialog dialog(nullptr, device, profile);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_GT(dialog.width(), 600) << "widened for as much of its title as the screen has room for";
    EXPECT_LE(dialog.frameGeometry().width(), dialog.screen()->availableGeometry().width()) << "frame and all";
}

} // namespace
} // namespace quillmere

// Ends without running the exit handlers that unload Mesa's EGL, which Qt's
// Wayland plugin loads: ThreadSanitizer stops a process that unloads a
// library whose calls it was told to ignore.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::fflush(nullptr);
    std::_Exit(result);
}
