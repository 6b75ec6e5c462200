#include "platform/ui/DisplayMirror.h"
#include "platform/sim/SimulatedDesktop.h"
#include "platform/text/UUID.h"
#include "platform/ui/OffscreenApplication.h"
#include "platform/ui/QtDisplays.h"
#include "support/TestEnvironment.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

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

class DisplayMirrorTest : public ::testing::Test {
protected:
    std::vector<DisplayDescription> displays() { return sim->windowServer().displays(); }

    TestEnvironment env;
    std::shared_ptr<SimulatedDesktop> sim = SimulatedDesktop::make();
    DisplayMirror mirror{sim};
    ScreenDescription laptop = screen("eDP-1", {1920, 300, 1512, 982});
    ScreenDescription monitor = screen("HDMI-1", {0, 0, 1920, 1080}, true);
};

TEST_F(DisplayMirrorTest, ScreensBecomeDisplaysWithThePrimaryFirstAndItsCornerAtTheOrigin) {
    mirror.update({laptop, monitor});
    auto mirrored = displays();
    ASSERT_EQ(mirrored.size(), 2u);
    EXPECT_EQ(mirrored[0].displayID, mirror.displayID(monitor));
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
    EXPECT_EQ(mirrored[0].displayID, mirror.displayID(laptop));
    EXPECT_EQ(mirrored[0].bounds, (DesktopRect{0, 0, 1512, 982}));
    EXPECT_EQ(mirrored[1].bounds, (DesktopRect{-1920, -300, 1920, 1080}));
}

TEST_F(DisplayMirrorTest, IdentifiersStayWithTheScreenFromRunToRun) {
    mirror.update({monitor, laptop});
    auto first = displays();
    auto other = SimulatedDesktop::make();
    DisplayMirror again(other);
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
    DisplayMirror demo(sim, [](std::uint32_t id, bool builtIn) {
        return std::vector<SpaceSetup>{{.id = id % 1000 + (builtIn ? 1 : 2)}};
    });
    demo.update({monitor});
    auto id = *demo.displayID(monitor);
    EXPECT_EQ(sim->currentSpace(id), id % 1000 + 2);
}

// The offscreen toolkit has one screen at the origin; its conversions go both ways.
TEST(QtDisplaysTest, TheToolkitsCoordinatesConvertToBothDesktopSpaces) {
    ensureApplication();
    TestEnvironment env;
    auto sim = SimulatedDesktop::make();
    QtDisplays displays(sim);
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

} // namespace
