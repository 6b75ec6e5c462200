#include "launcher/panel/LauncherPanelController.h"
#include "support/TestEnvironment.h"

#include "DockTestSupport.h"
#include "PanelControllerDoubles.h"

#include <gtest/gtest.h>

using namespace tarvello;
using namespace tarvello::testing;
using platform::DesktopRect;
using platform::ScreenRect;

namespace {

// The keyboard in Dock Launcher Only mode, waiting for the program's Dock tile.
class LauncherPanelDockWaitTest : public ::testing::Test {
protected:
    LauncherPanelDockWaitTest() {
        sim->addDisplay(platform::DisplaySetup{
            .id = 1, .bounds = {0, 0, 1440, 900}, .visibleBounds = DesktopRect{0, 25, 1440, 800}});
        dock.launchDock({dock.ownTile(DesktopRect{700, 836, 56, 56})});
        origin = sim->launchApplication({.bundleIdentifier = "co.example.editor"});
        sim->activateApplication(origin);
        doubles.workspace->dockLauncherOnly = true;
        controller = doubles.makeController();
    }

    const platform::DispatchQueue& keyboardQueue() {
        return LauncherDockIconResolver::instance(
                   LauncherDockIconResolver::Client::keyboardPresentation)
            ->queryQueue();
    }
    const std::optional<LauncherDockIconAnchor>& shownAnchor() {
        static const std::optional<LauncherDockIconAnchor> none;
        const auto& request = controller->activePresentationRequest();
        return request ? request->anchor.dockIcon : none;
    }
    static constexpr LauncherDockIconAnchor tile{1, ScreenRect{700, 8, 56, 56},
                                                 LauncherDockEdge::bottom, false};

    TestEnvironment env;
    DockFixture dock{env.process()};
    std::shared_ptr<platform::SimulatedDesktop>& sim = dock.sim;
    int origin = 0;
    PanelControllerDoubles doubles;
    std::shared_ptr<LauncherPanelController> controller;
};

TEST_F(LauncherPanelDockWaitTest, AnAnswerBeforeTheDeadlineOpensBesideTheTile) {
    controller->toggleFromKeyboard(1u);
    EXPECT_FALSE(doubles.isVisible()) << "waiting for the tile";
    EXPECT_TRUE(controller->hasPendingKeyboardDockPresentation());
    EXPECT_EQ(doubles.keyboard->disarms, 1) << "the wait holds automatic scroll entry";
    env.scheduler().runUntilIdle();
    ASSERT_TRUE(doubles.isVisible());
    EXPECT_EQ(shownAnchor(), tile);
    const auto& request = *controller->activePresentationRequest();
    EXPECT_EQ(request.dockInteractionAnchor, tile);
    EXPECT_EQ(request.preferredDisplayID, 1u);
    ASSERT_TRUE(request.originFocusContext);
    EXPECT_EQ(request.originFocusContext->processIdentifier, origin) << "captured at the key";
    EXPECT_EQ(doubles.dockLauncher->keyboardOwners, 0) << "given back";
    const auto frames = doubles.panel().frames;
    env.scheduler().advance(3);
    EXPECT_EQ(doubles.panel().frames, frames) << "the deadline found no wait";

    controller->toggleFromKeyboard(1u);
    EXPECT_FALSE(doubles.isVisible());
    const LauncherDockPanelResolution known{tile, ScreenRect{300, 70, 548, 600}};
    doubles.dockLauncher->keyboardResolution = known;
    controller->toggleFromKeyboard(1u);
    EXPECT_TRUE(doubles.isVisible()) << "the interceptor knows the tile: at once";
    EXPECT_FALSE(controller->hasPendingKeyboardDockPresentation());
}

TEST_F(LauncherPanelDockWaitTest, WithoutAnAnswerTheDockEdgeAtAQuarterSecond) {
    env.scheduler().hold(keyboardQueue());
    controller->toggleFromKeyboard(1u);
    env.scheduler().advance(0.249);
    EXPECT_FALSE(doubles.isVisible());
    env.scheduler().advance(0.001);
    ASSERT_TRUE(doubles.isVisible());
    ASSERT_TRUE(shownAnchor());
    EXPECT_TRUE(shownAnchor()->isFallback);
    EXPECT_EQ(shownAnchor()->frame, (ScreenRect{720, 0, 0, 0}));
    env.scheduler().release(keyboardQueue());
    env.scheduler().advance(1);
    EXPECT_TRUE(shownAnchor()->isFallback) << "the late answer was dropped";
}

TEST_F(LauncherPanelDockWaitTest, SettlingDisplaysForThreeSecondsAbandonAt2_65) {
    doubles.workspace->settling = true;
    doubles.keyboard->hasBadgeContext = true;
    controller->presentShowingBadges(1u);
    EXPECT_TRUE(controller->hasPendingKeyboardDockPresentation());
    env.scheduler().advance(2.649);
    EXPECT_TRUE(controller->hasPendingKeyboardDockPresentation()) << "the 16th retry is due";
    EXPECT_TRUE(doubles.keyboard->hasBadgeContext);
    env.scheduler().advance(0.001);
    EXPECT_FALSE(controller->hasPendingKeyboardDockPresentation());
    EXPECT_FALSE(doubles.keyboard->hasBadgeContext) << "the badge context it set up is cleared";
    doubles.workspace->settling = false;
    env.scheduler().advance(3);
    EXPECT_FALSE(doubles.isVisible());
    EXPECT_EQ(doubles.dockLauncher->keyboardOwners, 0);
}

TEST_F(LauncherPanelDockWaitTest, WaitsThatEndWithoutAPanel) {
    struct Case {
        const char* name;
        std::function<void()> meanwhile;
    } cases[] = {
        {"a second tap", [this] { controller->toggleFromKeyboard(1u); }},
        {"another application came forward",
         [this] {
             sim->activateApplication(sim->launchApplication({.bundleIdentifier = "co.x"}));
         }},
        {"a dismissal", [this] { controller->dismissIfVisible(); }},
    };
    for (const auto& c : cases) {
        env.scheduler().hold(keyboardQueue());
        controller->toggleFromKeyboard(1u);
        c.meanwhile();
        env.scheduler().release(keyboardQueue());
        env.scheduler().advance(3);
        EXPECT_FALSE(doubles.isVisible()) << c.name;
        EXPECT_FALSE(controller->hasPendingKeyboardDockPresentation()) << c.name;
        EXPECT_EQ(doubles.dockLauncher->keyboardOwners, 0) << c.name;
        sim->activateApplication(origin);
    }
}

TEST_F(LauncherPanelDockWaitTest, ADockClickWhileWaitingWins) {
    env.scheduler().hold(keyboardQueue());
    controller->toggleFromKeyboard(1u);
    LauncherPresentationRequest click;
    click.source = LauncherPresentationSource::dock;
    click.anchor = LauncherPresentationAnchor::atDockIcon(tile);
    click.dockInteractionAnchor = tile;
    ASSERT_TRUE(controller->present(click, false, false));
    EXPECT_FALSE(controller->hasPendingKeyboardDockPresentation());
    env.scheduler().release(keyboardQueue());
    env.scheduler().advance(3);
    EXPECT_EQ(controller->activePresentationRequest(), click);
}

TEST_F(LauncherPanelDockWaitTest, TheBadgeShortcutWhileWaitingShowsBadges) {
    env.scheduler().hold(keyboardQueue());
    controller->toggleFromKeyboard(1u);
    controller->presentShowingBadges(1u);
    EXPECT_FALSE(doubles.isVisible());
    EXPECT_TRUE(controller->hasPendingKeyboardDockPresentation()) << "the same wait";
    env.scheduler().release(keyboardQueue());
    env.scheduler().runUntilIdle();
    ASSERT_TRUE(doubles.isVisible());
    EXPECT_EQ(doubles.content->badgePresentations, 1);
    EXPECT_TRUE(doubles.keyboard->hasBadgeContext);
}

TEST_F(LauncherPanelDockWaitTest, AutomationWaitsPinnedAndDemoModeNeverWaits) {
    EXPECT_TRUE(controller->presentForAutomation(2u, std::nullopt, true)) << "a wait started";
    env.scheduler().runUntilIdle();
    ASSERT_TRUE(doubles.isVisible());
    EXPECT_EQ(controller->activePresentationRequest()->source,
              LauncherPresentationSource::automation);
    EXPECT_FALSE(controller->activePresentationRequest()->originFocusContext);
    controller->handleApplicationDidResignActive();
    EXPECT_TRUE(doubles.isVisible()) << "pinned";
    controller->dismiss(false);

    env.process().setEnvironmentValue("TARVELLO_DEMO_MODE", "1");
    EXPECT_FALSE(controller->presentAtDockForKeyboard({}, false, false, false));
    controller->toggleFromKeyboard(1u);
    ASSERT_TRUE(doubles.isVisible()) << "at once";
    EXPECT_FALSE(shownAnchor()) << "at the screen default";
    EXPECT_FALSE(doubles.dockLauncher->toggles.back().first) << "no toggle frame is published";
}

} // namespace
