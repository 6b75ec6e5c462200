#include "bar/BarPanel.h"
#include "bar/PanelButtons.h"
#include "bar/SpaceStackView.h"
#include "bar/TimeDisplayView.h"
#include "bar/WindowsView.h"
#include "performance/views/PerformanceDisplayView.h"
#include "platform/sim/SimulatedDesktop.h"
#include "platform/ui/Animator.h"
#include "platform/ui/SyntheticInput.h"
#include "platform/ui/WidgetImage.h"
#include "stash/views/StashView.h"
#include "support/DesktopWithoutDock.h"

#include "BarViewTestSupport.h"

#include <gtest/gtest.h>

using namespace tarvello;
using Content = BarServices::DetailContent;

namespace {

// A bar on display 2 (frame 0, 0, 1440, 900) of a simulated desktop, its detail toggles and
// dismissals recorded.
class BarFeatureItemsViewTest : public ::testing::Test, protected tarvello::testing::BarViewTest {
protected:
    BarFeatureItemsViewTest() {
        services->toggleDetail = [this](BarPanel&, Content content) { toggles.push_back(content); };
        services->dismissDetailOfBar = [this](BarPanel&, std::optional<Content> content) {
            if (content) {
                dismissals.push_back(*content);
            }
        };
    }

    std::shared_ptr<BarPanel> make() {
        platform::DisplayDescription display;
        display.displayID = 2;
        display.frame = {0, 0, 1440, 900};
        display.visibleFrame = display.frame;
        auto bar = BarPanel::make(display, TarvelloDisplayMode::regular, services);
        bar->orderFrontRegardless();
        env.scheduler().runUntilIdle();
        return bar;
    }
    void set(const char* key, platform::PropertyValue value) {
        env.defaults().set(key, std::move(value));
    }
    static QPointF centre(const QWidget& item) { return QRectF(item.geometry()).center(); }
    // A point of the bar's window (y down) as the screen reads it (y up).
    static platform::ScreenPoint onScreen(const BarPanel& bar, QPointF point) {
        return {bar.managedFrame().minX() + point.x(), bar.managedFrame().maxY() - point.y()};
    }

    platform::ScopedInstantAnimations animations;
    std::shared_ptr<platform::SimulatedDesktop> sim = platform::SimulatedDesktop::make();
    platform::ScopedDesktop installed{sim};
    std::shared_ptr<BarServices> services = std::make_shared<BarServices>();
    std::vector<Content> toggles;
    std::vector<Content> dismissals;
};

TEST_F(BarFeatureItemsViewTest, AGrantedBarShowsEveryItemAndNoNotice) {
    auto bar = make();
    EXPECT_TRUE(bar->permissionStackView().isHidden());
    EXPECT_TRUE(bar->dockSettingsButton().isHidden());
    for (QWidget* item :
         {static_cast<QWidget*>(&bar->launcherButton()),
          static_cast<QWidget*>(&bar->spaceStackView()), static_cast<QWidget*>(&bar->windowsView()),
          static_cast<QWidget*>(&bar->stashView()),
          static_cast<QWidget*>(&bar->performanceDisplayView()),
          static_cast<QWidget*>(&bar->timeDisplayView())}) {
        EXPECT_FALSE(item->isHidden()) << item->objectName().toStdString();
    }
    EXPECT_EQ(bar->stashView().width(), 38);
    EXPECT_EQ(bar->timeDisplayView().width(), 84);
    EXPECT_NEAR(bar->performanceDisplayView().width(),
                bar->performanceDisplayView().preferredWidth(), 0.5);
    EXPECT_TRUE(bar->performanceDisplayView().isObservingPerformance());
    // Stash, performance widget and clock stand 4 points apart.
    EXPECT_EQ(bar->stashView().geometry().right() + 1 + 4,
              bar->performanceDisplayView().geometry().left());
    EXPECT_EQ(bar->performanceDisplayView().geometry().right() + 1 + 4,
              bar->timeDisplayView().geometry().left());
}

TEST_F(BarFeatureItemsViewTest, ADesktopWithoutADockOffersNoDockPosition) {
    platform::ScopedDesktop withoutDock{
        std::make_shared<tarvello::testing::DesktopWithoutDock>(sim)};
    auto bar = make();
    bar->setAccessibilityPermissionGranted(false);
    env.scheduler().runUntilIdle();
    EXPECT_FALSE(bar->permissionStackView().isHidden());
    EXPECT_TRUE(bar->dockSettingsButton().isHidden());
}

// The simulated Dock's position is set in the program's own General tab, which the button opens
// in place of a desktop settings application that knows no such Dock.
TEST_F(BarFeatureItemsViewTest, TheDockPositionButtonOpensTheProgramsOwnDockSettingsWhereGiven) {
    int opened = 0;
    services->openDockPositionSettings = [&] { ++opened; };
    auto bar = make();
    bar->setAccessibilityPermissionGranted(false);
    env.scheduler().runUntilIdle();
    ASSERT_FALSE(bar->dockSettingsButton().isHidden());
    EXPECT_EQ(bar->dockSettingsButton().toolTip(),
              "Change Dock position in Tarvello's General settings");
    bar->dockSettingsButton().click();
    EXPECT_EQ(opened, 1);
}

TEST_F(BarFeatureItemsViewTest, WithoutThePermissionTheNoticeTakesTheItemsPlace) {
    auto bar = make();
    bar->setAccessibilityPermissionGranted(false);
    env.scheduler().runUntilIdle();
    EXPECT_FALSE(bar->permissionStackView().isHidden());
    EXPECT_FALSE(bar->dockSettingsButton().isHidden());
    EXPECT_EQ(bar->dockSettingsButton().geometry().left(), 14);
    EXPECT_EQ(bar->dockSettingsButton().toolTip(), "Change Dock position in System Settings");
    EXPECT_EQ(bar->openSettingsButton().text(), "Accessibility");
    EXPECT_EQ(bar->openSettingsButton().toolTip(), "Turn on accessibility");
    EXPECT_EQ(bar->permissionMessageField().text(),
              "Accessibility is off. Turn it on to let Tarvello reach other applications.");
    for (QWidget* item : {static_cast<QWidget*>(&bar->launcherButton()),
                          static_cast<QWidget*>(&bar->spaceStackView()),
                          static_cast<QWidget*>(&bar->spaceDividerButton()),
                          static_cast<QWidget*>(&bar->windowsView())}) {
        EXPECT_TRUE(item->isHidden()) << item->objectName().toStdString();
    }
    // The Stash needs the permission whatever its switch says.
    set("TarvelloStashEnabled", true);
    bar->updateFeatureItemVisibility();
    env.scheduler().runUntilIdle();
    EXPECT_TRUE(bar->stashView().isHidden());
    EXPECT_EQ(bar->stashView().width(), 0);
    EXPECT_FALSE(bar->stashView().isStashEnabled());
    EXPECT_FALSE(bar->performanceDisplayView().isHidden());
    EXPECT_FALSE(bar->timeDisplayView().isHidden());
    // The notice keeps clear of the performance widget.
    EXPECT_LE(bar->permissionStackView().geometry().right() + 12,
              bar->performanceDisplayView().geometry().left());
    platform::writeWidgetPng(bar->window(), outputFile("notice-bar.png"), 2);

    bar->setAccessibilityPermissionGranted(true);
    env.scheduler().runUntilIdle();
    EXPECT_TRUE(bar->permissionStackView().isHidden());
    EXPECT_FALSE(bar->launcherButton().isHidden());
    EXPECT_EQ(bar->stashView().width(), 38);
}

TEST_F(BarFeatureItemsViewTest, SwitchesHideItemsAndDismissTheirDetails) {
    auto bar = make();
    set("TarvelloClockEnabled", false);
    set("TarvelloPerformanceMonitorEnabled", false);
    bar->updateFeatureItemVisibility();
    env.scheduler().runUntilIdle();
    EXPECT_TRUE(bar->timeDisplayView().isHidden());
    EXPECT_EQ(bar->timeDisplayView().width(), 0);
    EXPECT_FALSE(bar->timeDisplayView().isClockEnabled());
    EXPECT_TRUE(bar->performanceDisplayView().isHidden());
    EXPECT_EQ(bar->performanceDisplayView().width(), 0);
    EXPECT_FALSE(bar->performanceDisplayView().isObservingPerformance());
    EXPECT_EQ(dismissals, (std::vector<Content>{Content::performance, Content::clock}));

    // A press on an item switched off does nothing.
    bar->toggleClockDetail();
    bar->togglePerformanceDetail();
    EXPECT_TRUE(toggles.empty());

    set("TarvelloClockEnabled", true);
    set("TarvelloClockDisplayMode", "analog");
    bar->updateFeatureItemVisibility();
    EXPECT_EQ(bar->timeDisplayView().width(), 44);
    EXPECT_EQ(bar->timeDisplayView().clockDisplayMode(), TarvelloClockDisplayMode::analog);
    set("TarvelloClockDisplayMode", "digital");
    bar->updateFeatureItemVisibility();
    EXPECT_EQ(bar->timeDisplayView().width(), 84);
}

TEST_F(BarFeatureItemsViewTest, DemoModeShowsEveryItemWhateverTheSwitches) {
    set("TarvelloClockEnabled", false);
    set("TarvelloPerformanceMonitorEnabled", false);
    set("TarvelloStashEnabled", false);
    env.process().setArguments({"tarvello", "--tarvello-demo-mode"});
    auto bar = make();
    EXPECT_EQ(bar->timeDisplayView().width(), 84);
    EXPECT_GT(bar->performanceDisplayView().width(), 0);
    EXPECT_EQ(bar->stashView().width(), 38);
}

TEST_F(BarFeatureItemsViewTest, ClicksToggleTheirDetails) {
    auto bar = make();
    platform::SyntheticInput input(bar->window());
    input.click(centre(bar->timeDisplayView()));
    input.click(centre(bar->performanceDisplayView()));
    EXPECT_EQ(toggles, (std::vector<Content>{Content::clock, Content::performance}));
}

TEST_F(BarFeatureItemsViewTest, OnlyAPressOnTheStashIconSquareOpensTheStash) {
    auto bar = make();
    auto& stash = bar->stashView();
    auto frame = stash.geometry();
    stash.setGeometry(frame.right() + 1 - 60, frame.top(), 60, frame.height());
    platform::SyntheticInput input(bar->window());
    auto at = [&](double x) { return QPointF(stash.geometry().left() + x, frame.center().y()); };
    input.click(at(2));
    EXPECT_TRUE(toggles.empty());
    input.click(at(40));
    EXPECT_EQ(toggles, (std::vector<Content>{Content::stash}));
    EXPECT_TRUE(bar->isPointOnStashIcon(onScreen(*bar, at(40))));
    EXPECT_FALSE(bar->isPointOnStashIcon(onScreen(*bar, at(2))));
}

TEST_F(BarFeatureItemsViewTest, HitTestsNeedTheItemOnAndUnderThePoint) {
    auto bar = make();
    auto clock = onScreen(*bar, centre(bar->timeDisplayView()));
    auto performance = onScreen(*bar, centre(bar->performanceDisplayView()));
    EXPECT_TRUE(bar->isPointOnClock(clock));
    EXPECT_FALSE(bar->isPointOnClock(performance));
    EXPECT_TRUE(bar->isPointOnPerformanceWidget(performance));
    // Above the bar, or on a clock switched off: no.
    EXPECT_FALSE(bar->isPointOnClock({clock.x, 42}));
    set("TarvelloClockEnabled", false);
    EXPECT_FALSE(bar->isPointOnClock(clock));
    bar->timeDisplayView().setEnabled(false);
    set("TarvelloClockEnabled", true);
    EXPECT_FALSE(bar->isPointOnClock(clock));
}

TEST_F(BarFeatureItemsViewTest, ShowDesktopAndMissionControlGoToTheDockOutsideDemoMode) {
    auto bar = make();
    platform::SyntheticInput input(bar->window());
    input.click(centre(bar->timeDividerButton()));
    input.click(centre(bar->spaceDividerButton()), Qt::RightButton);
    EXPECT_EQ(sim->dockNotifications(),
              (std::vector<std::string>{"com.apple.showdesktop.awake", "com.apple.expose.awake"}));

    env.process().setArguments({"tarvello", "--tarvello-demo-mode"});
    bar->handleShowDesktopPressed();
    bar->handleMissionControlPressed();
    EXPECT_EQ(sim->dockNotifications().size(), 2u);
}

TEST_F(BarFeatureItemsViewTest, ClosingTheBarDismissesWhatItShows) {
    std::vector<std::optional<Content>> closed;
    services->dismissDetailOfBar = [&](BarPanel&, std::optional<Content> content) {
        closed.push_back(content);
    };
    auto bar = make();
    closed.clear();
    bar->close();
    bar->close();
    EXPECT_EQ(closed, (std::vector<std::optional<Content>>{std::nullopt}));
}

} // namespace
