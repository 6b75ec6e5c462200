#include "foundation/TarvelloSettingsKeys.h"
#include "keyboard/GlobalKeyEventMonitor.h"
#include "platform/desktop/EventTypes.h"
#include "workspace/WorkspaceKeyboardService.h"
#include "workspace/WorkspaceTestSupport.h"
#include "workspace/core/WorkspaceCore.h"

#include <gtest/gtest.h>

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::testing::WorkspaceTestDesktop;

namespace {

// Display 1 at (0, 0, 1440, 900), display 2 at its right (1440, 0, 1920, 1080).
class WorkspaceKeyboardLayersTest : public ::testing::Test, protected WorkspaceTestDesktop {
protected:
    WorkspaceKeyboardLayersTest() { startInBarMode(); }
    ~WorkspaceKeyboardLayersTest() { setSearchFlag(false); }

    static bool searchFlag() {
        return GlobalKeyEventMonitor::shared()
            .elementHintState()
            .snapshot()
            .isElementSearchActiveFlag;
    }
    static void setSearchFlag(bool active) {
        GlobalKeyEventMonitor::shared().elementHintState().withLock(
            [&](ElementHintTapState::Fields& fields) {
                fields.isElementSearchActiveFlag = active;
            });
    }
    std::vector<ElementSearchItem> items() {
        ElementSearchItem item;
        item.title = "OK";
        return {item};
    }
};

TEST_F(WorkspaceKeyboardLayersTest, ElementSearchOpensOnTheBarUnderThePointer) {
    monitors->setMouseLocation({1500, 400});
    workspace->beginElementSearchRouting(items(), nullptr, nullptr);
    EXPECT_TRUE(workspace->isElementSearchRoutingActive);
    EXPECT_TRUE(bar(2)->isElementSearchShowing());
    EXPECT_FALSE(bar(1)->isElementSearchShowing());
    EXPECT_EQ(layers.count("reevaluateAutomaticEntry"), 1u);

    // Ending it clears the tap thread's flag of the bar that showed it.
    setSearchFlag(true);
    workspace->endElementSearchRouting();
    EXPECT_FALSE(workspace->isElementSearchRoutingActive);
    EXPECT_FALSE(bar(2)->isElementSearchShowing());
    EXPECT_EQ(bar(1)->elementSearchEnds, 0u);
    EXPECT_FALSE(searchFlag());

    // Outside every display: the first bar.
    monitors->setMouseLocation({-50, -50});
    workspace->beginElementSearchRouting(items(), nullptr, nullptr);
    EXPECT_TRUE(bar(1)->isElementSearchShowing());
    workspace->endElementSearchRouting();
}

TEST_F(WorkspaceKeyboardLayersTest, WithoutBarsElementSearchUsesThePanelOnTheFocusedDisplay) {
    workspace->setRunMode(TarvelloRunMode::dockLauncher);
    layers.clear();
    workspace->beginElementSearchRouting(items(), nullptr, nullptr);
    auto focused = window(application(500, "Editor"), 21, {11}, 2);
    Windows::shared().focusedWindowID = 21;
    workspace->beginElementSearchRouting(items(), nullptr, nullptr);
    EXPECT_EQ(*layers.calls,
              (std::vector<std::string>{"panel.make", "reevaluateAutomaticEntry",
                                        "panel.present 1 on none", "reevaluateAutomaticEntry",
                                        "panel.present 1 on 2"}));
    EXPECT_TRUE(workspace->isElementSearchRoutingActive);
    workspace->endElementSearchRouting();
    EXPECT_EQ(layers.count("panel.dismiss"), 1u);
    EXPECT_TRUE(workspace->elementSearchPanelController); // kept for the next search
    EXPECT_FALSE(workspace->isElementSearchRoutingActive);
}

TEST_F(WorkspaceKeyboardLayersTest, TheMenuBarIndicatorTable) {
    struct Case {
        const char* name;
        TarvelloRunMode mode;
        bool permission;
        bool automaticEntry;
        ScrollModeIndicatorPresentation presentation;
        const char* expected;
    };
    using P = ScrollModeIndicatorPresentation;
    const Case cases[] = {
        {"bar mode", TarvelloRunMode::bar, true, true, P::scroll, "dock.hidden inactive"},
        {"automatic entry, no layer", TarvelloRunMode::dockLauncher, true, true, P::inactive,
         "dock.menuBar inactive"},
        {"scroll mode", TarvelloRunMode::dockLauncher, true, false, P::window,
         "dock.menuBar window"},
        {"nothing to show", TarvelloRunMode::dockLauncher, true, false, P::inactive,
         "dock.hidden inactive"},
        {"no permission", TarvelloRunMode::dockLauncher, false, true, P::scroll,
         "dock.hidden inactive"},
    };
    for (const auto& test : cases) {
        workspace->runMode = test.mode;
        WorkspaceCore::shared().hasAccessibilityPermission = test.permission;
        env.defaults().set(TarvelloSettingsKeys::automaticScrollEntryEnabled, test.automaticEntry);
        workspace->scrollModeIndicatorPresentation = test.presentation;
        layers.clear();
        workspace->updateDockModeScrollIndicator();
        EXPECT_EQ(*layers.calls, (std::vector<std::string>{test.expected})) << test.name;
    }
    workspace->runMode = TarvelloRunMode::bar;
    WorkspaceCore::shared().hasAccessibilityPermission = true;
}

TEST_F(WorkspaceKeyboardLayersTest, EveryBarsLegendAndIndicatorFollowTheLayers) {
    KeyboardLayerServices::current().workspace =
        std::make_shared<WorkspaceKeyboardService>(workspace);
    auto& service = *KeyboardLayerServices::current().workspace;
    service.presentScrollLegendActions(ScrollModeCommandLayer::window);
    EXPECT_TRUE(workspace->isScrollModeActionsVisible);
    for (auto id : {1u, 2u}) {
        EXPECT_EQ(bar(id)->legendShowsWindowLayer, true) << id;
    }
    // The same layer again changes nothing; hint mode's range takes the legends over.
    bar(1)->legendShowsWindowLayer.reset();
    service.presentScrollLegendActions(ScrollModeCommandLayer::window);
    EXPECT_FALSE(bar(1)->legendShowsWindowLayer);
    service.presentHintDisplayRange(HintDisplayRange::wide);
    EXPECT_FALSE(workspace->isScrollModeActionsVisible);
    EXPECT_EQ(bar(2)->hintPromptRange, HintDisplayRange::wide);

    service.presentScrollLegendActions(ScrollModeCommandLayer::scroll);
    service.hideScrollLegends();
    EXPECT_FALSE(workspace->isScrollModeActionsVisible);
    EXPECT_FALSE(bar(2)->legendShowsWindowLayer);
    EXPECT_FALSE(service.isDockLauncherRunMode());
    workspace->setRunMode(TarvelloRunMode::dockLauncher);
    EXPECT_TRUE(service.isDockLauncherRunMode()) << "the command guide then lists the keys";
    service.presentScrollLegendActions(ScrollModeCommandLayer::scroll);
    EXPECT_FALSE(workspace->isScrollModeActionsVisible) << "no bars, no legend";
    workspace->setRunMode(TarvelloRunMode::bar);

    WorkspaceCore::shared().hasAccessibilityPermission = true;
    layers.clear();
    service.setScrollModeIndicatorPresentation(ScrollModeIndicatorPresentation::window);
    EXPECT_EQ(service.scrollModeIndicatorPresentation(), ScrollModeIndicatorPresentation::window);
    for (auto id : {1u, 2u}) {
        EXPECT_EQ(bar(id)->indicatorPresentation, ScrollModeIndicatorPresentation::window) << id;
    }
    EXPECT_EQ(layers.count("dock.hidden inactive"), 1u);
}

TEST_F(WorkspaceKeyboardLayersTest, ThePointerIndicatorIsMadeOnFirstNeedOnly) {
    workspace->setAccessibilityPermission(true);
    layers.clear();
    workspace->refreshScrollModeCursorIndicator();
    workspace->showScrollModeCursorIndicator(); // inactive: nothing to make
    EXPECT_TRUE(layers.calls->empty());

    workspace->scrollModeIndicatorPresentation = ScrollModeIndicatorPresentation::scroll;
    workspace->showScrollModeCursorIndicator();
    EXPECT_EQ(*layers.calls, (std::vector<std::string>{
                                 "cursor.make", "cursor.setPresentation scroll", "cursor.show"}));
    layers.clear();
    workspace->setAccessibilityPermission(false);
    EXPECT_EQ(layers.count("cursor.setPresentation inactive"), 1u);
    workspace->setAccessibilityPermission(true);
    layers.clear();

    // Pointer movement takes the indicator away and reaches edge reveal, from any thread.
    workspace->hideBar(1);
    monitors->postGlobalEvent({EventType::mouseMoved, std::nullopt, {100, 1}},
                              SimulatedEventMonitors::DeliveryThread::background);
    EXPECT_TRUE(layers.calls->empty());
    env.scheduler().runUntilIdle();
    EXPECT_EQ(*layers.calls, (std::vector<std::string>{"cursor.hide"}));
    env.scheduler().advance(tarvello::Workspace::edgeRevealCoalescing);
    EXPECT_TRUE(bar(1)->isVisible);

    // Our own windows' events pass the local monitor unchanged.
    MonitoredEvent drag{EventType::leftMouseDragged, 7, {100, 300}};
    EXPECT_EQ(monitors->postLocalEvent(drag), drag);
    env.scheduler().advance(tarvello::Workspace::edgeRevealCoalescing);
    EXPECT_FALSE(bar(1)->isVisible);

    // Clicks are not watched, and stopping removes both monitors.
    EXPECT_EQ(monitors->postLocalEvent({EventType::leftMouseDown, 7, {100, 1}})->type,
              EventType::leftMouseDown);
    EXPECT_FALSE(workspace->isEdgeRevealUpdateScheduled);
    workspace->stop();
    EXPECT_FALSE(monitors->hasLocalMonitors());
    EXPECT_FALSE(monitors->hasGlobalMonitors());
}

} // namespace
