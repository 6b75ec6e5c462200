#include "ScrollModeTestSupport.h"
#include "foundation/TarvelloSettingsKeyboard.h"
#include "platform/desktop/AXNames.h"
#include "platform/desktop/Workspace.h"
#include "workspace/core/WindowQuery.h"

#include <gtest/gtest.h>

namespace tarvello::testing {
namespace {

using platform::DesktopRect;
using Trigger = PendingScrollEntryTrigger;

class ScrollModeActivationTest : public ::testing::Test {
protected:
    ScrollWorld world{{element("AXScrollArea", DesktopRect{100, 100, 800, 600}, "list"),
                       element("AXTextField", DesktopRect{120, 110, 200, 24}, "field")}};
    ScrollModeController& controller = world.controller;
    ScrollNeighbours& neighbours = *world.neighbours;

    ScrollModeActivationTest() { TarvelloSettings::setAutomaticScrollEntryEnabled(true); }

    FocusedKeyboardContextAXCandidate candidate(const std::string& focused = "list") {
        return {world.sim->elementWithIdentifier(focused),
                world.sim->windowElement(ScrollWorld::window),
                {ScrollWorld::reader, ScrollWorld::window, {100, 100, 800, 600}}};
    }
    void holdPreparations() { neighbours.holdsPreparations = true; }
};

TEST_F(ScrollModeActivationTest, AControlIEntryCommitsTheWindowAndItsTargets) {
    world.enter();
    ASSERT_TRUE(controller.isActive());
    EXPECT_FALSE(controller.isActivating());
    EXPECT_EQ(controller.activeProcessIdentifier(), ScrollWorld::reader);
    EXPECT_EQ(controller.activeWindowIdentifier(), ScrollWorld::window);
    EXPECT_EQ(controller.scrollTargets(), (std::vector<DesktopRect>{{100, 100, 800, 600}}));
    EXPECT_TRUE(world.monitor.elementHintState().isScrollModeActive());
    EXPECT_EQ(neighbours.presentation, ScrollModeIndicatorPresentation::scroll);
    EXPECT_EQ(world.sim->accessibilityCallCount(true), 0u);
}

// A text view beside the window's main list: Control-I there scrolls the text view, whichever
// target the window's layout would give first.
TEST(ScrollModeActivationTargets, TheScrollAreaHoldingTheFocusComesFirst) {
    ScrollWorld world{
        {element("AXScrollArea", DesktopRect{110, 110, 150, 580}, "side",
                 {element("AXTextArea", DesktopRect{115, 115, 140, 3000}, "notes")}),
         element("AXScrollArea", DesktopRect{300, 110, 590, 580}, "main")}};
    world.enter();
    ASSERT_TRUE(world.controller.isActive());
    ASSERT_EQ(world.controller.scrollTargets().size(), 2u);
    EXPECT_EQ(world.controller.currentTargetIndex(), 1u) << "without focus there: the middle one";
    world.controller.deactivate();

    world.sim->setFocusedElement(ScrollWorld::reader, world.sim->elementWithIdentifier("notes"));
    world.enter();
    ASSERT_TRUE(world.controller.isActive());
    EXPECT_EQ(world.controller.currentTargetIndex(), 0u);
}

TEST_F(ScrollModeActivationTest, HintReturnCancelsAPendingAutomaticActivationOnly) {
    holdPreparations();
    controller.activateAutomatically(ScrollWorld::reader, false, candidate());
    ASSERT_EQ(controller.pendingEntryTrigger(), Trigger::automaticDiscovery);
    controller.activate(ScrollWorld::reader);
    EXPECT_EQ(controller.pendingEntryTrigger(), Trigger::temporaryHintReturn);
    EXPECT_EQ(neighbours.preparations, 2);

    controller.activate(ScrollWorld::reader);
    EXPECT_EQ(neighbours.preparations, 2) << "a hint return is already pending";
    controller.cancelPendingActivation();
    controller.activateAutomatically(ScrollWorld::reader, true, std::nullopt);
    controller.activate(ScrollWorld::reader);
    EXPECT_EQ(controller.pendingEntryTrigger(), Trigger::forcedControlI);
}

TEST_F(ScrollModeActivationTest, AutomaticRequestsRestartOnlyForAnotherFocus) {
    holdPreparations();
    controller.activateAutomatically(ScrollWorld::reader, false, candidate());
    auto generation = controller.activateGeneration();
    controller.activateAutomatically(ScrollWorld::reader, false, candidate());
    EXPECT_EQ(controller.activateGeneration(), generation);
    EXPECT_EQ(neighbours.preparations, 1);
    controller.activateAutomatically(ScrollWorld::reader, false, candidate("field"));
    EXPECT_NE(controller.activateGeneration(), generation);
    EXPECT_EQ(neighbours.preparations, 2);
    // The first preparation's answer arrives late and changes nothing.
    neighbours.heldPreparations.front()(true);
    world.settle();
    EXPECT_FALSE(controller.isActive());
    EXPECT_TRUE(controller.isActivating());
}

TEST_F(ScrollModeActivationTest, ForcedWhileActiveRestartsAutomaticDoesNothing) {
    world.enter();
    auto generation = controller.activateGeneration();
    controller.activateAutomatically(ScrollWorld::reader, false, candidate());
    EXPECT_TRUE(controller.isActive());
    EXPECT_EQ(controller.activateGeneration(), generation);
    controller.activateAutomatically(ScrollWorld::reader, true, std::nullopt);
    EXPECT_FALSE(controller.isActive());
    EXPECT_TRUE(controller.isActivating());
    world.settle();
    EXPECT_TRUE(controller.isActive());
}

TEST_F(ScrollModeActivationTest, AnUncleanPreparationShowsTheBadgesOnlyForTheHintReturn) {
    holdPreparations();
    controller.activateAutomatically(ScrollWorld::reader, false, candidate());
    neighbours.heldPreparations.back()(false);
    EXPECT_FALSE(controller.isActivating());
    EXPECT_TRUE(neighbours.calls.empty());

    controller.activate(ScrollWorld::reader);
    neighbours.heldPreparations.back()(false);
    EXPECT_EQ(neighbours.calls, std::vector<std::string>{"workspace.showBadges"});
    EXPECT_EQ(world.monitor.activeBadgeContext(), GlobalKeyEventMonitor::BadgeContext::workspace);
}

TEST_F(ScrollModeActivationTest, AWindowDismissedByHandRefusesAutomaticEntryButNotControlI) {
    world.enter();
    controller.dismissManually(controller.activateGeneration());
    ASSERT_FALSE(controller.isActive());
    ASSERT_TRUE(controller.automaticEntryManualDismissalState().suppressedWindow);

    controller.activateAutomatically(ScrollWorld::reader, false, candidate());
    world.settle();
    EXPECT_FALSE(controller.isActive()) << "the same window element";

    // The window comes back as another element without a window number: same frame, same window.
    world.sim->closeWindow(ScrollWorld::window);
    world.sim->openWindow(
        ScrollWorld::reader,
        {.number = 13,
         .frame = {100, 100, 800, 600},
         .children = {element("AXScrollArea", DesktopRect{100, 100, 800, 600}, "again")}});
    auto reopened = world.sim->windowElement(13);
    world.sim->setWindowNumberAnswer(reopened, platform::AXError::failure);
    world.sim->focusWindow(13);
    world.settle();
    FocusedKeyboardContextAXCandidate sameFrame{
        world.sim->elementWithIdentifier("again"),
        reopened,
        {ScrollWorld::reader, std::nullopt, {100, 100, 800, 600}}};
    controller.activateAutomatically(ScrollWorld::reader, false, sameFrame);
    world.settle();
    EXPECT_FALSE(controller.isActive()) << "the same window by its frame";

    world.enter();
    EXPECT_TRUE(controller.isActive());
    EXPECT_FALSE(controller.automaticEntryManualDismissalState().suppressedWindow);
    EXPECT_FALSE(controller.suppressedAutomaticEntryFocusedWindow());
}

TEST_F(ScrollModeActivationTest, AnotherApplicationsActivationEndsScrollMode) {
    world.enter();
    world.sim->postWorkspaceNotification(
        platform::WorkspaceNotifications::didActivateApplication,
        {{platform::WorkspaceNotifications::applicationKey,
          platform::Workspace::current().runningApplication(ScrollWorld::reader)}});
    world.settle();
    EXPECT_TRUE(controller.isActive()) << "the target's own activation";
    world.sim->activateApplication(ScrollWorld::editor);
    world.settle();
    EXPECT_FALSE(controller.isActive());
    EXPECT_EQ(neighbours.presentation, ScrollModeIndicatorPresentation::inactive);
}

TEST_F(ScrollModeActivationTest, DeactivatingWhileInactiveStillCancelsButPublishesNothing) {
    holdPreparations();
    controller.activateAutomatically(ScrollWorld::reader, true, std::nullopt);
    auto generation = controller.activateGeneration();
    neighbours.calls.clear();
    controller.deactivate();
    EXPECT_FALSE(controller.isActivating());
    EXPECT_GT(controller.activateGeneration(), generation);
    EXPECT_TRUE(neighbours.calls.empty()) << "no presentation, no legends";
    neighbours.heldPreparations.back()(true);
    world.settle();
    EXPECT_FALSE(controller.isActive());
}

TEST(ScrollModeActivationSteps, ASmallWindowGetsTheSmallestSteps) {
    ScrollWorld world({}, {100, 100, 100, 60});
    world.enter();
    ASSERT_TRUE(world.controller.isActive());
    EXPECT_EQ(world.controller.halfPageStep(), 80);
    EXPECT_EQ(world.controller.fullPageStep(), 80);
    EXPECT_EQ(world.controller.horizontalPageStep(), 90);
    EXPECT_TRUE(world.controller.scrollTargets().empty());
}

TEST(ScrollModeActivationSteps, AWindowSwitchDuringTheScanAbandonsTheActivation) {
    ScrollWorld world({element("AXScrollArea", DesktopRect{100, 100, 800, 600})});
    world.env.scheduler().hold(makeAXQueryQueue());
    world.controller.activateAutomatically(ScrollWorld::reader, true, std::nullopt);
    world.settle();
    ASSERT_TRUE(world.env.scheduler().runPendingTask(makeAXQueryQueue())); // the scan
    world.settle();
    platform::WindowSetup second{.number = 12, .frame = {300, 300, 400, 300}};
    world.sim->openWindow(ScrollWorld::reader, second);
    world.sim->focusWindow(12);
    world.env.scheduler().release(makeAXQueryQueue());
    world.settle();
    EXPECT_FALSE(world.controller.isActive());
    EXPECT_FALSE(world.controller.isActivating());
}

} // namespace
} // namespace tarvello::testing
