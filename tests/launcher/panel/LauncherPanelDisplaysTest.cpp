#include "launcher/panel/LauncherPanelController.h"
#include "launcher/panel/LauncherPanelScreens.h"
#include "support/TestEnvironment.h"

#include "DockTestSupport.h"
#include "PanelControllerDoubles.h"

#include <gtest/gtest.h>

using namespace tarvello;
using namespace tarvello::testing;
using platform::DesktopRect;
using platform::ScreenRect;

namespace {

const platform::DispatchQueue& anchorRefreshQueue() {
    return LauncherDockIconResolver::instance(LauncherDockIconResolver::Client::panelAnchor)
        ->queryQueue();
}

// The visible panel as displays come, go and move; the program's Dock tile lies on the primary
// display, 8 points above its bottom edge.
class LauncherPanelDisplaysTest : public ::testing::Test {
protected:
    LauncherPanelDisplaysTest() {
        sim->addDisplay(platform::DisplaySetup{.id = 1, .bounds = {0, 0, 1440, 900}});
        controller = doubles.makeController();
    }

    void addRightDisplay() {
        sim->addDisplay(platform::DisplaySetup{.id = 2, .bounds = {1440, 0, 1920, 1080}});
    }
    LauncherPresentationRequest dockClick(const LauncherDockIconAnchor& tile) {
        LauncherPresentationRequest request;
        request.source = LauncherPresentationSource::dock;
        request.preferredDisplayID = tile.displayID;
        request.anchor = LauncherPresentationAnchor::atDockIcon(tile);
        request.dockInteractionAnchor = tile;
        return request;
    }
    ScreenRect besideTile(const LauncherDockIconAnchor& tile, const ScreenRect& visibleFrame) {
        return LauncherDockPanelResolution::make(tile, visibleFrame).panelFrame;
    }
    ScreenRect frame() { return *doubles.panel().currentFrame(); }

    static constexpr LauncherDockIconAnchor ownTile{1, ScreenRect{700, 8, 56, 56},
                                                    LauncherDockEdge::bottom, false};

    TestEnvironment env;
    DockFixture dock{env.process()};
    std::shared_ptr<platform::SimulatedDesktop>& sim = dock.sim;
    PanelControllerDoubles doubles;
    std::shared_ptr<LauncherPanelController> controller;
};

TEST_F(LauncherPanelDisplaysTest, CommandGraveCyclesLeftToRightWhateverTheListOrder) {
    LauncherPresentationRequest bar;
    controller->present(bar, false, false);
    EXPECT_FALSE(controller->moveToNextDisplay()) << "one display";
    EXPECT_EQ(doubles.panel().frames.size(), 2u) << "unchanged";

    // The primary display sits in the middle; numbers and list order differ from the layout.
    sim->addDisplay(platform::DisplaySetup{.id = 30, .bounds = {-1280, 0, 1280, 800}});
    sim->addDisplay(platform::DisplaySetup{.id = 20, .bounds = {1440, 0, 1920, 1080}});
    sim->addDisplay(platform::DisplaySetup{
        .id = 40, .reportsScreenNumber = false, .bounds = {3360, 0, 800, 600}});
    std::vector<std::uint32_t> visited;
    for (int move = 0; move < 4; ++move) {
        ASSERT_TRUE(controller->moveToNextDisplay());
        visited.push_back(*controller->presentedDisplayID());
    }
    EXPECT_EQ(visited, (std::vector<std::uint32_t>{20, 30, 1, 20}))
        << "a screen without a number takes no part";
    EXPECT_EQ(frame(), launcherScreenDefaultFrame({1440, -180, 1920, 1080}));
    EXPECT_EQ(doubles.workspace->barRefreshes, 5) << "one presentation, four moves";

    controller->dismiss(false);
    EXPECT_FALSE(controller->moveToNextDisplay()) << "nothing to move";
}

TEST_F(LauncherPanelDisplaysTest, ADockAnchoredPanelJumpsToTheNextLowerLeftCorner) {
    addRightDisplay();
    ASSERT_TRUE(controller->present(dockClick(ownTile), false, false));
    EXPECT_TRUE(controller->visibleDockToggleInteractionFrame()) << "the clicked tile toggles";
    ASSERT_TRUE(controller->moveToNextDisplay());
    EXPECT_EQ(frame(), launcherScreenDefaultFrame({1440, -180, 1920, 1080}));
    const auto& request = *controller->activePresentationRequest();
    EXPECT_TRUE(request.anchor.isScreenDefault());
    EXPECT_EQ(request.preferredDisplayID, 2u);
    EXPECT_EQ(request.dockInteractionAnchor, ownTile) << "kept for the anchor refresh";
    EXPECT_EQ(request.source, LauncherPresentationSource::dock);
    EXPECT_FALSE(controller->visibleDockToggleInteractionFrame())
        << "only the interceptor's tile toggles now, and it knows none";

    doubles.dockLauncher->anchor = ownTile;
    ASSERT_TRUE(controller->moveToNextDisplay());
    EXPECT_EQ(controller->visibleDockToggleInteractionFrame(), ownTile.anchorRect());
}

TEST_F(LauncherPanelDisplaysTest, AnUnchangedPlacementNeitherMovesNorRedraws) {
    addRightDisplay();
    LauncherPresentationRequest onRight;
    onRight.preferredDisplayID = 2;
    controller->present(onRight, false, false);
    const auto frames = doubles.panel().frames.size();
    const auto refreshes = doubles.workspace->barRefreshes;
    EXPECT_FALSE(controller->repositionForDisplayChange());
    EXPECT_EQ(doubles.panel().frames.size(), frames);
    EXPECT_EQ(doubles.workspace->barRefreshes, refreshes);

    sim->moveDisplay(2, DesktopRect{1440, 0, 1280, 800});
    doubles.workspace->settling = true;
    EXPECT_FALSE(controller->repositionForDisplayChange()) << "while the displays settle";
    doubles.workspace->settling = false;
    EXPECT_TRUE(controller->repositionForDisplayChange());
    EXPECT_EQ(frame(), launcherScreenDefaultFrame({1440, 100, 1280, 800}));
    EXPECT_EQ(doubles.workspace->barRefreshes, refreshes + 1);
}

TEST_F(LauncherPanelDisplaysTest, UnpluggingADockAnchoredPanelsDisplay) {
    addRightDisplay();
    dock.launchDock({dock.ownTile(DesktopRect{700, 836, 56, 56})});
    const LauncherDockIconAnchor rightTile{2, ScreenRect{2000, -172, 56, 56},
                                           LauncherDockEdge::bottom, false};
    ASSERT_TRUE(controller->present(dockClick(rightTile), false, false));
    controller->dismissIfDisplayRemoved(1);
    EXPECT_TRUE(doubles.isVisible()) << "another display went away";

    env.scheduler().hold(anchorRefreshQueue());
    sim->removeDisplay(2);
    ASSERT_TRUE(controller->repositionForDisplayChange());
    const auto& fallback = controller->activePresentationRequest()->anchor.dockIcon;
    ASSERT_TRUE(fallback);
    EXPECT_TRUE(fallback->isFallback);
    EXPECT_EQ(fallback->displayID, 1u);
    EXPECT_EQ(controller->activePresentationRequest()->dockInteractionAnchor, fallback);
    EXPECT_EQ(frame(), besideTile(*fallback, ScreenRect{0, 0, 1440, 900}));

    env.scheduler().release(anchorRefreshQueue());
    env.scheduler().runUntilIdle();
    EXPECT_EQ(controller->activePresentationRequest()->anchor.dockIcon, ownTile)
        << "the refresh found the tile";
    EXPECT_EQ(frame(), besideTile(ownTile, ScreenRect{0, 0, 1440, 900}));
    EXPECT_EQ(controller->visibleDockToggleInteractionFrame(), ownTile.anchorRect());

    controller->dismissIfDisplayRemoved(1);
    EXPECT_FALSE(doubles.isVisible());
}

TEST_F(LauncherPanelDisplaysTest, TheAnchorRefresh) {
    dock.launchDock({dock.ownTile(DesktopRect{700, 836, 56, 56})});
    addRightDisplay();
    // A panel moved off its tile keeps the tile only to toggle from it: it stays where it is.
    const LauncherDockIconAnchor stale{1, ScreenRect{100, 8, 56, 56}, LauncherDockEdge::bottom,
                                       false};
    controller->present(dockClick(stale), false, false);
    controller->moveToNextDisplay();
    const auto frames = doubles.panel().frames.size();
    EXPECT_FALSE(controller->repositionForDisplayChange());
    env.scheduler().runUntilIdle();
    EXPECT_EQ(doubles.panel().frames.size(), frames) << "without the move flag: never moved";
    EXPECT_EQ(controller->activePresentationRequest()->dockInteractionAnchor, ownTile);
    EXPECT_TRUE(controller->activePresentationRequest()->anchor.isScreenDefault());

    // At its tile already: the answer completes the request and changes nothing that shows.
    auto atTile = dockClick(ownTile);
    atTile.preferredDisplayID.reset();
    controller->present(atTile, false, false);
    const auto refreshes = doubles.workspace->barRefreshes;
    const auto placed = doubles.panel().frames.size();
    EXPECT_FALSE(controller->repositionForDisplayChange());
    env.scheduler().runUntilIdle();
    EXPECT_EQ(doubles.panel().frames.size(), placed);
    EXPECT_EQ(doubles.workspace->barRefreshes, refreshes);
    EXPECT_EQ(controller->activePresentationRequest(), dockClick(ownTile));

    // An answer for a presentation that has moved on is dropped.
    controller->present(dockClick(stale), false, false);
    env.scheduler().hold(anchorRefreshQueue());
    controller->repositionForDisplayChange();
    controller->moveToNextDisplay();
    env.scheduler().release(anchorRefreshQueue());
    env.scheduler().runUntilIdle();
    EXPECT_EQ(controller->presentedDisplayID(), 2u);
    EXPECT_EQ(controller->activePresentationRequest()->dockInteractionAnchor, stale);
}

TEST_F(LauncherPanelDisplaysTest, TheAppearanceRebuildReplacesTheWindow) {
    controller->rebuildPanelForAppearanceChange();
    EXPECT_TRUE(doubles.panels.empty()) << "no window made for nothing";

    addRightDisplay();
    controller->present(LauncherPresentationRequest{}, false, false);
    controller->dismiss(false);
    controller->rebuildPanelForAppearanceChange();
    ASSERT_EQ(doubles.panels.size(), 2u);
    EXPECT_TRUE(doubles.panels[0]->closed);
    EXPECT_FALSE(doubles.isVisible()) << "a hidden panel stays hidden";
    EXPECT_EQ(doubles.panel().appearanceRefreshes, 1);

    controller->presentForAutomation(2u, std::nullopt, true);
    controller->presentShowingBadges(2u);
    ASSERT_EQ(doubles.content->badgePresentations, 1);
    controller->rebuildPanelForAppearanceChange();
    ASSERT_EQ(doubles.panels.size(), 3u);
    EXPECT_TRUE(doubles.panels[1]->closed);
    ASSERT_TRUE(doubles.isVisible());
    EXPECT_EQ(controller->presentedDisplayID(), 2u) << "on the same display";
    EXPECT_EQ(doubles.content->badgePresentations, 1) << "without badges";
    controller->handleApplicationDidResignActive();
    EXPECT_FALSE(doubles.isVisible()) << "and without the automation pin";
}

TEST_F(LauncherPanelDisplaysTest, ARebuiltDockPresentationIsAnchoredAgain) {
    dock.launchDock({dock.ownTile(DesktopRect{700, 836, 56, 56})});
    const LauncherDockIconAnchor stale{1, ScreenRect{100, 8, 56, 56}, LauncherDockEdge::bottom,
                                       false};
    controller->present(dockClick(stale), false, false);
    controller->rebuildPanelForAppearanceChange();
    env.scheduler().runUntilIdle();
    ASSERT_TRUE(doubles.isVisible());
    EXPECT_EQ(controller->activePresentationRequest()->anchor.dockIcon, ownTile);
    EXPECT_EQ(frame(), besideTile(ownTile, ScreenRect{0, 0, 1440, 900}));
}

TEST(LauncherPanelScreensTest, TwoScreensWithOneNumber) {
    std::vector<platform::DisplayDescription> screens(2);
    for (auto& screen : screens) {
        screen.displayID = 7;
    }
    screens[0].frame = {0, 0, 1440, 900};
    screens[1].frame = {1440, 0, 1920, 1080};
    EXPECT_EQ(launcherScreensByDisplayID(screens).at(7).frame.x, 1440) << "the map keeps the later";
    LauncherPresentationRequest request;
    request.preferredDisplayID = 7;
    EXPECT_EQ(launcherScreenForPresentationRequest(request, screens, std::nullopt)->frame.x, 0)
        << "the request takes the first";
}

TEST(LauncherPanelScreensTest, TheToggleFrameInWindowServerCoordinates) {
    // The primary screen is the one at the origin, wherever it stands in the list.
    std::vector<platform::DisplayDescription> screens(2);
    screens[0].frame = {-1280, 100, 1280, 800};
    screens[1].frame = {0, 0, 1440, 900};
    const LauncherDockIconAnchor tile{1, ScreenRect{700, 8, 56, 56}, LauncherDockEdge::bottom,
                                      false};
    const auto rect = tile.anchorRect();
    EXPECT_EQ(dockIconAnchorWindowServerRect(tile, screens),
              (DesktopRect{rect.x, 900 - rect.maxY(), rect.width, rect.height}));
    EXPECT_FALSE(dockIconAnchorWindowServerRect(tile, {}));
}

} // namespace
