#include "app/ProgramSettingsWindow.h"
#include "app/ProgramWorkspace.h"
#include "bar/BarPanel.h"
#include "foundation/TarvelloSettingsKeys.h"
#include "keyboard/KeyboardLayerServices.h"
#include "platform/ui/OffscreenApplication.h"
#include "platform/ui/SyntheticInput.h"
#include "settings/InitialSetupViewController.h"
#include "settings/PreferencesTabViewController.h"
#include "settings/SegmentedControl.h"
#include "settings/SettingsWindow.h"
#include "settings/SettingsWindowController.h"
#include "workspace/Workspace.h"

#include "shell/AppDelegateHarness.h"

#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace tarvello;

namespace {

// A new user's first run with the program's own settings window and bars on two displays of a
// simulated desktop, the rest of the shell's neighbours recorded.
class SettingsSetupFlowTest : public ::testing::Test {
protected:
    QApplication& application = platform::ensureApplication();
    tarvello::testing::AppDelegateHarness harness;
    platform::ScopedServiceOverride<KeyboardLayerServices> layers{
        std::make_shared<KeyboardLayerServices>()};
    platform::ScopedServiceOverride<Workspace> installedWorkspace{nullptr};
    std::shared_ptr<ProgramSettingsWindow> settings;
    std::shared_ptr<ProgramWorkspace> workspace;
    std::shared_ptr<AppDelegate> delegate;

    SettingsSetupFlowTest() {
        harness.desktop->addDisplay(platform::DisplaySetup{
            .id = 1, .bounds = {0, 0, 1440, 900}, .isBuiltIn = true, .spaces = {{.id = 1}}});
        harness.desktop->addDisplay(platform::DisplaySetup{
            .id = 2, .bounds = {1440, 0, 1920, 1080}, .spaces = {{.id = 11}}});
        auto services = harness.shell.services();
        settings = std::make_shared<ProgramSettingsWindow>(SettingsServices{
            services.application, services.alerts, std::make_shared<ScriptedFileChooser>()});
        services.settingsWindow = settings;
        workspace = std::make_shared<ProgramWorkspace>(
            std::make_shared<QtBarFactory>(std::make_shared<BarServices>()), harness.desktop);
        services.workspace = workspace;
        auto coordinator = TarvelloRunModeCoordinator::make(services);
        delegate = AppDelegate::make(
            {services, coordinator, harness.makeUpdates(services),
             std::make_shared<tarvello::testing::FolderFileManager>(harness.temporary.path()),
             nullptr, tarvello::testing::AppDelegateHarness::ownProcessIdentifier});
    }
    ~SettingsSetupFlowTest() override {
        delegate->applicationWillTerminate();
        settle();
        settings->releaseController();
    }

    void settle() {
        for (int round = 0; round < 3; ++round) {
            QApplication::processEvents();
            harness.env.scheduler().runUntilIdle();
        }
    }
    std::size_t bars() {
        std::size_t count = 0;
        for (const auto& [id, screen] : Workspace::shared().screens.storage) {
            count += screen->tarvello ? 1 : 0;
        }
        return count;
    }
};

TEST_F(SettingsSetupFlowTest, ANewUserPicksAModeStartsAndGetsTheBars) {
    delegate->applicationDidFinishLaunching();
    settle();
    auto& controller = settings->controller();
    auto& window = controller.window();
    ASSERT_TRUE(settings->isWindowVisible());
    EXPECT_EQ(window.windowTitle(), "Set Up Tarvello");
    EXPECT_TRUE(Workspace::shared().screens.storage.empty());
    EXPECT_EQ(bars(), 0u);

    auto& page = controller.initialSetupViewController();
    platform::SyntheticInput input(window);
    auto& modes = page.runModeControl();
    input.click(modes.mapTo(&window, modes.segmentFrame(0).center()));
    auto& start = page.startButton();
    ASSERT_TRUE(start.isEnabled());
    input.click(start.mapTo(&window, start.rect().center()));
    settle();

    auto& defaults = harness.env.defaults();
    EXPECT_EQ(defaults.string("TarvelloInitialSetupPhaseV1"), "completed");
    EXPECT_EQ(defaults.string(TarvelloSettingsKeys::runMode), "bar");
    EXPECT_FALSE(defaults.object("TarvelloInitialSetupSelectedRunModeV1"));
    EXPECT_EQ(window.windowTitle(), "Settings");
    EXPECT_TRUE(settings->isWindowVisible());
    EXPECT_EQ(controller.preferencesViewController().selectedTab(), PreferencesTab::general);
    EXPECT_EQ(bars(), 2u);
    EXPECT_EQ(harness.shell.application->terminationRequests(), 0);
}

} // namespace
