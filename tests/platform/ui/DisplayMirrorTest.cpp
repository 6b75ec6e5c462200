#include "platform/ui/DisplayMirror.h"
#include "platform/desktop/Desktop.h"
#include "platform/sim/SimulatedDesktop.h"
#include "platform/sim/SimulatedDisplayTarget.h"
#include "platform/text/UUID.h"
#include "platform/ui/OffscreenApplication.h"
#include "platform/ui/QtDisplays.h"
#include "support/TestEnvironment.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <set>

using namespace tarvello::platform;
using tarvello::testing::TestEnvironment;

namespace {

ScreenDescription screen(std::string name, ToolkitRect geometry, bool primary = false) {
    ScreenDescription description;
    description.name = std::move(name);
    description.manufacturer = "Maker";
    description.model = "Model";
    description.geometry = geometry;
    description.availableGeometry = {geometry.x, geometry.y + 30, geometry.width,
                                     geometry.height - 30};
    description.isPrimary = primary;
    return description;
}

std::shared_ptr<DisplayMirrorTarget>
target(std::shared_ptr<SimulatedDesktop> desktop,
       SimulatedDisplayTarget::SpacesForDisplay spaces = nullptr) {
    return std::make_shared<SimulatedDisplayTarget>(std::move(desktop), std::move(spaces));
}

class DisplayMirrorTest : public ::testing::Test {
protected:
    std::vector<DisplayDescription> displays() { return sim->windowServer().displays(); }

    TestEnvironment env;
    std::shared_ptr<SimulatedDesktop> sim = SimulatedDesktop::make();
    DisplayMirror mirror{target(sim)};
    ScreenDescription laptop = screen("eDP-1", {1920, 300, 1512, 982});
    ScreenDescription monitor = screen("HDMI-1", {0, 0, 1920, 1080}, true);
};

TEST_F(DisplayMirrorTest, ScreensBecomeDisplaysWithThePrimaryFirstAndItsCornerAtTheOrigin) {
    mirror.update({laptop, monitor});
    auto mirrored = displays();
    ASSERT_EQ(mirrored.size(), 2u);
    EXPECT_EQ(mirrored[0].displayID, mirror.displayID({laptop, monitor}, 1));
    EXPECT_EQ(mirrored[0].bounds, (DesktopRect{0, 0, 1920, 1080}));
    EXPECT_EQ(mirrored[1].bounds, (DesktopRect{1920, 300, 1512, 982}));
    EXPECT_TRUE(mirrored[1].isBuiltIn);
    EXPECT_FALSE(mirrored[0].isBuiltIn);
    // The visible frame without the panel, in the bottom-left space: 1080 - (300 + 30) - 952.
    EXPECT_EQ(mirrored[1].visibleFrame, (ScreenRect{1920, -202, 1512, 952}));
    EXPECT_TRUE(UUID::parse(*mirrored[1].uuid));

    // The laptop becomes primary: every display moves to the new origin.
    laptop.isPrimary = true;
    monitor.isPrimary = false;
    mirror.update({laptop, monitor});
    mirrored = displays();
    EXPECT_EQ(mirrored[0].displayID, mirror.displayID({laptop, monitor}, 0));
    EXPECT_EQ(mirrored[0].bounds, (DesktopRect{0, 0, 1512, 982}));
    EXPECT_EQ(mirrored[1].bounds, (DesktopRect{-1920, -300, 1920, 1080}));
}

TEST_F(DisplayMirrorTest, IdentifiersStayWithTheScreenFromRunToRun) {
    mirror.update({monitor, laptop});
    auto first = displays();
    auto other = SimulatedDesktop::make();
    DisplayMirror again(target(other));
    again.update({laptop, monitor});
    auto second = other->windowServer().displays();
    EXPECT_EQ(first[0].displayID, second[0].displayID);
    EXPECT_EQ(first[0].uuid, second[0].uuid);
    EXPECT_NE(first[0].displayID, first[1].displayID);
    EXPECT_NE(first[0].uuid, first[1].uuid);
    // Only what identifies the screen counts, not where it stands.
    auto moved = monitor;
    moved.geometry.x = 500;
    EXPECT_EQ(DisplayMirror::identityOf(moved), DisplayMirror::identityOf(monitor));
}

// Identical monitors without serials, or the screens of one X server: the first keeps the plain
// identity, each repeat is numbered by its place, so all start and keep their ids next run.
TEST_F(DisplayMirrorTest, AlikeScreensGetIdentifiersOfTheirOwnByPlace) {
    auto left = screen("screen", {0, 0, 1920, 1080}, true);
    auto right = screen("screen", {1920, 0, 1440, 900});
    auto third = screen("screen", {3360, 0, 1280, 1024});
    mirror.update({left, right, third});
    auto mirrored = displays();
    ASSERT_EQ(mirrored.size(), 3u);
    std::set<std::uint32_t> ids;
    std::set<std::string> uuids;
    for (const auto& display : mirrored) {
        ids.insert(*display.displayID);
        uuids.insert(*display.uuid);
    }
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_EQ(uuids.size(), 3u);
    std::vector<ScreenDescription> screens{left, right, third};
    EXPECT_EQ(mirror.displayID(screens, 1), mirrored[1].displayID);
    EXPECT_EQ(mirror.displayID(screens, 3), std::nullopt);
    EXPECT_EQ(DisplayMirror::identitiesOf(screens),
              (std::vector<std::string>{DisplayMirror::identityOf(left),
                                        DisplayMirror::identityOf(left) + "\n#2",
                                        DisplayMirror::identityOf(left) + "\n#3"}));

    auto other = SimulatedDesktop::make();
    DisplayMirror nextRun(target(other));
    nextRun.update(screens);
    auto again = other->windowServer().displays();
    ASSERT_EQ(again.size(), 3u);
    for (std::size_t index = 0; index < 3; ++index) {
        EXPECT_EQ(again[index].displayID, mirrored[index].displayID);
        EXPECT_EQ(again[index].uuid, mirrored[index].uuid);
    }
}

// A screen the desktop cannot take (here: its Spaces clash) is logged and left out; the rest
// start.
TEST_F(DisplayMirrorTest, AScreenTheDesktopRefusesIsLoggedAndLeftOut) {
    tarvello::testing::LogCapture log;
    DisplayMirror clashing(
        target(sim, [](std::uint32_t, bool) { return std::vector<SpaceSetup>{{.id = 7}}; }));
    clashing.update({monitor, laptop});
    auto mirrored = displays();
    ASSERT_EQ(mirrored.size(), 1u);
    EXPECT_EQ(mirrored[0].displayID, clashing.displayID({monitor, laptop}, 0));
    EXPECT_EQ(clashing.displayID({monitor, laptop}, 1), std::nullopt);
    EXPECT_TRUE(log.contains("display left out"));
    EXPECT_TRUE(log.contains("\"eDP-1\""));
}

// Each X screen counts from its own origin; the desktop sees them side by side, tops aligned
// with the primary's, in the toolkit's order.
TEST(DisplayMirrorArrangementTest, VirtualDesktopsStandSideBySide) {
    auto first = screen("screen", {0, 0, 1920, 1080}, true);
    auto second = screen("screen", {0, 0, 1440, 900});
    second.virtualDesktop = 1;
    auto third = screen("DP-1", {-200, 100, 800, 600});
    third.virtualDesktop = 2;
    std::vector<ScreenDescription> screens{second, first, third};
    DisplayMirror::arrangeVirtualDesktops(screens);
    EXPECT_EQ(screens[1].geometry, (ToolkitRect{0, 0, 1920, 1080}));
    EXPECT_EQ(screens[0].geometry, (ToolkitRect{1920, 0, 1440, 900}));
    EXPECT_EQ(screens[0].availableGeometry, (ToolkitRect{1920, 30, 1440, 870}));
    EXPECT_EQ(screens[2].geometry, (ToolkitRect{3360, 0, 800, 600}));
    // Screens of one desktop keep their places.
    auto same = std::vector<ScreenDescription>{first, screen("HDMI-1", {1920, 300, 800, 600})};
    auto before = same;
    DisplayMirror::arrangeVirtualDesktops(same);
    EXPECT_EQ(same[1].geometry, before[1].geometry);
}

TEST_F(DisplayMirrorTest, RemovedAndChangedScreensFollow) {
    int screenChanges = 0;
    auto token = env.notifications().addObserver(screenParametersDidChangeNotification,
                                                 [&](const Notification&) { ++screenChanges; });
    mirror.update({monitor, laptop});
    ApplicationSetup application;
    application.windows = {WindowSetup{.number = 5, .frame = {2000, 400, 400, 300}}};
    sim->launchApplication(application);

    laptop.geometry.height = 900;
    mirror.update({monitor, laptop});
    EXPECT_EQ(displays()[1].bounds.height, 900);

    screenChanges = 0;
    mirror.update({monitor});
    ASSERT_EQ(displays().size(), 1u);
    EXPECT_EQ(screenChanges, 1);
    auto window = sim->windowServer().copyWindowList(WindowListQuery::singleWindow(5));
    auto frame = rectFromBoundsDictionary(*window->front().bounds);
    EXPECT_TRUE((DesktopRect{0, 0, 1920, 1080}).contains(frame->center()));

    mirror.update({}); // between screens: the last one stays
    EXPECT_EQ(displays().size(), 1u);
}

TEST_F(DisplayMirrorTest, NewDisplaysStartWithTheSpacesTheProgramAsksFor) {
    DisplayMirror demo(target(sim, [](std::uint32_t id, bool builtIn) {
        return std::vector<SpaceSetup>{{.id = id % 1000 + (builtIn ? 1 : 2)}};
    }));
    demo.update({monitor});
    auto id = *demo.displayID({monitor}, 0);
    EXPECT_EQ(sim->currentSpace(id), id % 1000 + 2);
}

// The offscreen toolkit has one screen at the origin; its conversions go both ways.
TEST(QtDisplaysTest, TheToolkitsCoordinatesConvertToBothDesktopSpaces) {
    ensureApplication();
    TestEnvironment env;
    auto sim = SimulatedDesktop::make();
    QtDisplays displays(target(sim));
    auto* primary = QGuiApplication::primaryScreen();
    ASSERT_TRUE(primary);
    EXPECT_EQ(displays.displayID(primary), sim->windowServer().displays().at(0).displayID);

    auto height = primary->geometry().height();
    QRect window(100, 50, 300, 200);
    EXPECT_EQ(QtDisplays::desktopRect(window), (DesktopRect{100, 50, 300, 200}));
    EXPECT_EQ(QtDisplays::screenRect(window), (ScreenRect{100, double(height - 250), 300, 200}));
    EXPECT_EQ(QtDisplays::toolkitRect(QtDisplays::screenRect(window)), window);
    EXPECT_EQ(QtDisplays::toolkitRect(QtDisplays::desktopRect(window)), window);
}

// A scenario's displays stand in for the screens: both desktop spaces flip about the desktop's
// primary display, whatever the height of the toolkit's screen.
TEST(QtDisplaysTest, ScreenSpaceFlipsAboutTheDesktopsPrimaryDisplay) {
    ensureApplication();
    TestEnvironment env;
    auto sim = SimulatedDesktop::make();
    ScopedDesktop installed(sim);
    sim->addDisplay({.id = 1, .bounds = {0, 0, 1920, 1080}});
    sim->addDisplay({.id = 2, .bounds = {1920, 0, 1280, 720}});
    ASSERT_NE(QGuiApplication::primaryScreen()->geometry().height(), 1080);

    EXPECT_EQ(QtDisplays::toolkitRect(ScreenRect{0, 0, 1920, 42}), QRect(0, 1038, 1920, 42));
    EXPECT_EQ(QtDisplays::toolkitRect(ScreenRect{1920, 360, 1280, 42}), QRect(1920, 678, 1280, 42));
    EXPECT_EQ(QtDisplays::screenRect(QRect(0, 1038, 1920, 42)), (ScreenRect{0, 0, 1920, 42}));
    EXPECT_EQ(QtDisplays::screenPoint(QPointF(10, 1080)), (ScreenPoint{10, 0}));
    EXPECT_EQ(QtDisplays::toolkitPoint(ScreenPoint{1930, 1000}), QPointF(1930, 80));
}

} // namespace
