#include "app/LauncherPanelSide.h"
#include "app/ProgramLauncherPanelContentServices.h"
#include "app/ProgramLauncherPanelKeyboard.h"
#include "bar/BarPanel.h"
#include "bar/BarViewTestSupport.h"
#include "bar/PanelButtons.h"
#include "bar/model/HeadlessBar.h"
#include "keyboard/GlobalKeyEventMonitor.h"
#include "keyboard/KeyboardLayerServices.h"
#include "launcher/panel/LauncherPanelContentModel.h"
#include "platform/desktop/KeyCodes.h"
#include "platform/sim/SimulatedDesktop.h"
#include "platform/sim/SimulatedEventMonitors.h"
#include "platform/ui/OffscreenApplication.h"
#include "platform/ui/QtDisplays.h"
#include "shell/SimulatedApplicationControl.h"
#include "support/TestEnvironment.h"
#include "tracking/TrackingTestSupport.h"
#include "workspace/Workspace.h"
#include "workspace/WorkspaceNeighbours.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace tarvello;

namespace {

TEST(LauncherPanelSideTest, AVisibleBarLauncherButtonIsALauncherToggle) {
    platform::ensureApplication();
    tarvello::testing::TestEnvironment env;
    auto workspace = makeProgramLauncherPanelWorkspace();
    QWidget bar;
    bar.setGeometry(0, 858, 1000, 42);
    auto* button = new LauncherToggleButton(&bar);
    button->setGeometry(8, 10, 22, 22);
    EXPECT_TRUE(workspace->launcherButtonFrames().empty()) << "a hidden bar has none";
    bar.show();
    auto frames = workspace->launcherButtonFrames();
    ASSERT_EQ(frames.size(), 1u);
    const auto expected =
        platform::QtDisplays::screenRect(QRect(button->mapToGlobal(QPoint(0, 0)), button->size()));
    EXPECT_EQ(frames[0], expected);
    EXPECT_EQ(frames[0].width, 22);
    button->setEnabled(false);
    EXPECT_TRUE(workspace->launcherButtonFrames().empty()) << "a disabled button is none";
}

class LauncherOnDisplay final : public WorkspaceNeighbours {
public:
    std::optional<std::uint32_t> launcherPresentedDisplayID() override { return displayID; }
    std::optional<std::uint32_t> displayID;
};

TEST(LauncherPanelSideTest, ThePanelReadsThePointerAndRefreshesTheBars) {
    tarvello::testing::TestEnvironment env;
    auto sim = platform::SimulatedDesktop::make();
    platform::ScopedDesktop installedDesktop{sim};
    sim->addDisplay(platform::DisplaySetup{
        .id = 1, .bounds = {0, 0, 1440, 900}, .isBuiltIn = true, .spaces = {{.id = 1}}});
    auto monitors = std::make_shared<platform::SimulatedEventMonitors>();
    platform::ScopedServiceOverride<platform::EventMonitors> installedMonitors{monitors};
    auto bars = std::make_shared<HeadlessBarFactory>();
    auto neighbours = std::make_shared<LauncherOnDisplay>();
    auto barWorkspace = std::make_shared<Workspace>(bars, neighbours);
    platform::ScopedServiceOverride<Workspace> installedWorkspace{barWorkspace};
    barWorkspace->start(TarvelloRunMode::bar);
    env.scheduler().runUntilIdle();
    auto panelWorkspace = makeProgramLauncherPanelWorkspace();

    monitors->setMouseLocation({300, 200});
    EXPECT_EQ(panelWorkspace->mouseLocation(), (platform::ScreenPoint{300, 200}));

    ASSERT_EQ(bars->made.size(), 1u);
    barWorkspace->hideBar(1);
    ASSERT_FALSE(bars->made[0]->isVisible);
    neighbours->displayID = 1;
    panelWorkspace->refreshBarVisibility();
    EXPECT_TRUE(bars->made[0]->isVisible) << "the Launcher on its display shows the hidden bar";
    neighbours->displayID.reset();
    panelWorkspace->refreshBarVisibility();
    EXPECT_FALSE(bars->made[0]->isVisible);
    barWorkspace->stop();
    env.scheduler().runUntilIdle();
}

class RecordingFocusTracker final : public KeyboardLayerServices::FocusTracker {
public:
    void reevaluateAutomaticEntry() override { ++reevaluations; }
    int reevaluations = 0;
};

TEST(LauncherPanelSideTest, TheContentModelSetsTheWorkspacesBadgeFlagAndBeeps) {
    tarvello::testing::TestEnvironment env;
    auto barWorkspace = std::make_shared<Workspace>(nullptr, nullptr);
    platform::ScopedServiceOverride<Workspace> installedWorkspace{barWorkspace};
    auto keyboard = std::make_shared<KeyboardLayerServices>();
    auto tracker = std::make_shared<RecordingFocusTracker>();
    keyboard->focusTracker = tracker;
    platform::ScopedServiceOverride<KeyboardLayerServices> installedKeyboard{keyboard};
    auto application = std::make_shared<SimulatedApplicationControl>();
    auto services = makeProgramLauncherPanelContentServices(application);

    LauncherPanelContentModel model(services);
    model.refreshForPresentation();
    EXPECT_TRUE(barWorkspace->areLauncherBadgesVisible);
    EXPECT_EQ(tracker->reevaluations, 1);
    model.refreshForPresentation();
    EXPECT_EQ(tracker->reevaluations, 1) << "only a change is re-evaluated";
    model.hideBadges();
    EXPECT_FALSE(barWorkspace->areLauncherBadgesVisible);
    EXPECT_EQ(tracker->reevaluations, 2);

    model.activateSelectedEntry(); // an empty page
    EXPECT_EQ(application->beeps(), 1);
    makeProgramLauncherPanelContentServices(nullptr)->beep(); // no application: silent
}

class DisarmCounter final : public KeyboardLayerServices::FocusTracker {
public:
    void disarmAutomaticEntry() override { ++disarms; }
    int disarms = 0;
};

TEST(LauncherPanelSideTest, ThePanelSetsTheLauncherBadgeContextOnTheKeyMonitor) {
    tarvello::testing::TestEnvironment env;
    auto monitor = GlobalKeyEventMonitor::make();
    platform::ScopedServiceOverride<GlobalKeyEventMonitor> installedMonitor{monitor};
    auto layers = std::make_shared<KeyboardLayerServices>();
    auto tracker = std::make_shared<DisarmCounter>();
    layers->focusTracker = tracker;
    platform::ScopedServiceOverride<KeyboardLayerServices> installedLayers{layers};
    auto keyboard = makeProgramLauncherPanelKeyboard();

    keyboard->setLauncherBadgeContext();
    EXPECT_EQ(monitor->activeBadgeContext(), GlobalKeyEventMonitor::BadgeContext::launcher);
    keyboard->clearLauncherBadgeContext();
    EXPECT_FALSE(monitor->activeBadgeContext());
    monitor->setActiveBadgeContext(GlobalKeyEventMonitor::BadgeContext::workspace, std::nullopt);
    keyboard->clearLauncherBadgeContext();
    EXPECT_EQ(monitor->activeBadgeContext(), GlobalKeyEventMonitor::BadgeContext::workspace)
        << "the bars' badges are not the Launcher's to end";
    keyboard->disarmAutomaticEntry();
    EXPECT_EQ(tracker->disarms, 1);
}

// The program's own bar, whose menu's Quit takes Command-Q: from the Launcher with nothing
// selected, Command-H still reaches it and Command-Q never does.
TEST(LauncherPanelSideTest, TheLauncherPassesBarShortcutsOnButNeverQuit) {
    tarvello::testing::BarViewTest view;
    tarvello::testing::ScopedTrackingModel model;
    auto sim = platform::SimulatedDesktop::make();
    platform::ScopedDesktop installedDesktop{sim};
    sim->addDisplay(platform::DisplaySetup{
        .id = 1, .bounds = {0, 0, 1440, 900}, .isBuiltIn = true, .spaces = {{.id = 1}}});
    auto services = std::make_shared<BarServices>();
    int terminations = 0;
    services->terminateApplication = [&] { ++terminations; };
    auto barWorkspace =
        std::make_shared<Workspace>(std::make_shared<QtBarFactory>(services), nullptr);
    platform::ScopedServiceOverride<Workspace> installedWorkspace{barWorkspace};
    barWorkspace->start(TarvelloRunMode::bar);
    view.env.scheduler().runUntilIdle();
    auto panelWorkspace = makeProgramLauncherPanelWorkspace();
    namespace KeyCode = platform::KeyCode;
    namespace ModifierFlag = platform::ModifierFlag;

    EXPECT_TRUE(barWorkspace->screens.storage.at(1)->tarvello->performMenuKeyEquivalent(
        KeyCode::q, ModifierFlag::command))
        << "the bar's own menu quits on Command-Q";
    EXPECT_EQ(terminations, 1);
    EXPECT_FALSE(panelWorkspace->performBarShortcut(1, KeyCode::q, ModifierFlag::command));
    EXPECT_FALSE(
        panelWorkspace->performBarShortcut(std::nullopt, KeyCode::q, ModifierFlag::command));
    view.env.scheduler().runUntilIdle();
    EXPECT_EQ(terminations, 1) << "Command-Q in the Launcher quit the program";
    EXPECT_TRUE(panelWorkspace->performBarShortcut(1, KeyCode::h, ModifierFlag::command));
    EXPECT_TRUE(barWorkspace->isBarHidden(1));
    barWorkspace->stop();
    view.env.scheduler().runUntilIdle();
}

} // namespace
