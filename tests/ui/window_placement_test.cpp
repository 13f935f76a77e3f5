#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "presentation/stored_window_frame.h"
#include "settings/settings_profile.h"
#include "tests/ui/ui_test_support.h"
#include "ui/discovery_dialog.h"
#include "ui/window_placement.h"

namespace quillmere {
namespace {

class WindowPlacementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::ensureApplication();
        profile.writeString(SettingsSection, WindowPlacementEntry, "");
    }
    std::unique_ptr<DiscoveryDialog> open()
    {
        auto window = std::make_unique<DiscoveryDialog>(profile);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }
    // Centred, give or take the window frame.
    static bool centred(const QWidget& window)
    {
        const QPoint screen = QGuiApplication::primaryScreen()->availableGeometry().center();
        return (window.geometry().center() - screen).manhattanLength() <= 16;
    }

    SettingsProfile profile;
};

TEST_F(WindowPlacementTest, ReopensWhereTheUserLeftIt)
{
    auto first = open();
    const QSize designed = first->size();
    EXPECT_TRUE(centred(*first)) << "nothing stored";

    first->resize(designed + QSize(40, 30));
    first->move(25, 35);
    QTest::keyClick(first.get(), Qt::Key_Escape); // closing stores it
    EXPECT_EQ(profile.readString(SettingsSection, WindowPlacementEntry, ""),
              "25,35," + std::to_string(designed.width() + 40) + "," + std::to_string(designed.height() + 30));

    auto second = open();
    EXPECT_EQ(second->pos(), QPoint(25, 35));
    EXPECT_EQ(second->size(), designed + QSize(40, 30));
}

// Where the window system gives no positions (Wayland), only the size is
// stored anew: the place stays the one before, or the screen's centre.
TEST_F(WindowPlacementTest, WithoutKnownPositionsOnlyTheSizeIsNew)
{
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    storeWindowPlacement(profile, QRect(-3, -30, 700, 500), false);
    const auto first = storedWindowPlacement(profile);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->size(), QSize(700, 500));
    EXPECT_LE((first->center() - centre).manhattanLength(), 2);

    profile.writeString(SettingsSection, WindowPlacementEntry, "25,35,640,480");
    storeWindowPlacement(profile, QRect(-3, -30, 800, 600), false);
    EXPECT_EQ(profile.readString(SettingsSection, WindowPlacementEntry, ""), "25,35,800,600");
}

// A placement that cannot be used (hand-edited, or from a screen that is no
// longer there) opens the window centred at its designed size.
TEST_F(WindowPlacementTest, UnusablePlacementOpensCentred)
{
    const QSize designed = open()->size();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const std::string offScreen = std::to_string(screen.right() + 500) + ",10,700,500";
    for (const std::string& stored : {std::string("garbage"), std::string("1,2,3"), std::string("10,10,0,400"),
                                      std::string("-5000,-5000,700,500"), offScreen}) {
        profile.writeString(SettingsSection, WindowPlacementEntry, stored);
        auto window = open();
        EXPECT_EQ(window->size(), designed) << stored;
        EXPECT_TRUE(centred(*window)) << stored;
        window.reset();
    }
    // Smaller than the window can be: as small as it can be, where it was put.
    profile.writeString(SettingsSection, WindowPlacementEntry, "20,30,50,40");
    auto window = open();
    EXPECT_EQ(window->size(), window->minimumSize());
    EXPECT_EQ(window->pos(), QPoint(20, 30));
}

} // namespace
} // namespace quillmere
