#include "app/ProgramContextMenuSources.h"
#include "app/ProgramBarServices.h"
#include "bar/TarvelloWindowContextMenuController.h"
#include "launcher/catalog/CatalogTestSupport.h"
#include "launcher/panel/LauncherPanelController.h"
#include "platform/desktop/Workspace.h"
#include "platform/fs/Paths.h"
#include "platform/sim/SimulatedApplicationHandlers.h"
#include "platform/sim/SimulatedDesktop.h"
#include "platform/ui/MenuModel.h"
#include "platform/ui/OffscreenApplication.h"
#include "platform/ui/RecordingMenuPresenter.h"
#include "shell/SimulatedApplicationControl.h"
#include "support/TemporaryFolder.h"
#include "support/TestEnvironment.h"
#include "tracking/Applications.h"
#include "tracking/TrackingTestSupport.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace tarvello;

namespace {

class CountingOpening final : public LauncherPanelOpening {
public:
    void beep() override { ++beeps; }
    int beeps = 0;
};

// The bar's application menu with the sources the program installs: an editor with one window,
// the Launcher controller behind its actions.
class ProgramContextMenuSourcesTest : public ::testing::Test {
protected:
    ProgramContextMenuSourcesTest() {
        sim->addDisplay(platform::DisplaySetup{
            .id = 1, .bounds = {0, 0, 1440, 900}, .isBuiltIn = true, .spaces = {{.id = 1}}});
        bundle = tarvello::testing::makeApplicationBundle(folder, "Editor.app");
        sim->launchApplication({.processIdentifier = 501,
                                .bundleIdentifier = "co.example.editor",
                                .localizedName = "Editor",
                                .bundlePath = bundle,
                                .windows = {{.number = 21, .title = "Notes"}}});
        auto application = tarvello::testing::makeApplication(501);
        auto window = Window::make(application, 21, sim->windowElement(21), "Notes");
        window->spaces = {model.spaces().spaceForID(1)};
        window->frame = platform::DesktopRect{100, 100, 800, 600};
        window->displayID = 1;
        window->role = "AXWindow";
        window->subrole = "AXStandardWindow";
        window->roleDescription = "standard window";
        tarvello::testing::insertWindow(*application, window);
        applications->storage[501] = application;
        model.spaces().spaceForID(1)->isCurrent = true;

        LauncherPanelServices services;
        services.opening = opening;
        LauncherPanelController::configureShared(services, {});
        ShellServices shell;
        shell.application = control;
        installProgramWindowContextMenu(shell);
        button.setGeometry(100, 7, 120, 28);
        button.setAttribute(Qt::WA_DontShowOnScreen);
        button.show();
    }
    ~ProgramContextMenuSourcesTest() override {
        TarvelloWindowContextMenuController::serviceSlot().replace(nullptr);
        ContextMenuSources::serviceSlot().replace(nullptr);
        LauncherPanelController::releaseShared();
    }
    const platform::MenuModel& open() {
        TarvelloWindowContextMenuController::shared().presentMenu(21, button);
        env.scheduler().runUntilIdle();
        if (!menus->open()) {
            throw std::logic_error("no menu");
        }
        return *menus->open()->menu;
    }
    static const platform::MenuItem* item(const platform::MenuModel& menu, const char* title) {
        for (const auto& item : menu.items) {
            if (item.title == title) {
                return &item;
            }
        }
        return nullptr;
    }

    static bool withApplication() {
        platform::ensureApplication();
        return true;
    }

    bool hasApplication = withApplication();
    tarvello::testing::TestEnvironment env;
    tarvello::testing::ScopedTrackingModel model;
    std::shared_ptr<platform::SimulatedDesktop> sim = platform::SimulatedDesktop::make();
    platform::ScopedDesktop installed{sim};
    std::shared_ptr<Applications> applications = std::make_shared<Applications>();
    platform::ScopedServiceOverride<Applications> installedApplications{applications};
    platform::ScopedServiceOverride<platform::ApplicationHandlers> installedHandlers{
        std::make_shared<platform::SimulatedApplicationHandlers>()};
    platform::ScopedRecordingMenuPresenter menus;
    std::shared_ptr<CountingOpening> opening = std::make_shared<CountingOpening>();
    std::shared_ptr<SimulatedApplicationControl> control =
        std::make_shared<SimulatedApplicationControl>();
    tarvello::testing::TemporaryFolder folder;
    std::string bundle;
    QWidget button;
};

TEST_F(ProgramContextMenuSourcesTest, TheMenuListsTheLaunchersRowsAndActsThroughTheController) {
    const auto& menu = open();
    EXPECT_EQ(menu.title, "Editor");
    ASSERT_FALSE(menu.items.empty());
    EXPECT_EQ(menu.items.front().title, "Notes") << "the window row";
    const auto* hide = item(menu, "Hide");
    const auto* quit = item(menu, "Quit");
    ASSERT_TRUE(hide && quit);
    EXPECT_EQ(hide->toolTip, "Ctrl+H");
    EXPECT_EQ(item(menu, "Open"), nullptr) << "open and reveal stay in the Launcher";

    hide->action(*hide);
    EXPECT_TRUE(platform::Workspace::current().runningApplication(501)->isHidden());

    sim->setRefusesTermination(501, true);
    menus->dismiss();
    const auto& again = open();
    const auto* refused = item(again, "Quit");
    ASSERT_NE(refused, nullptr);
    refused->action(*refused);
    EXPECT_EQ(opening->beeps, 1);
    EXPECT_FALSE(platform::Workspace::current().runningApplication(501)->isTerminated());
}

TEST_F(ProgramContextMenuSourcesTest, ItemsComeFromTheCatalogElseFromTheRunningProcess) {
    ProgramContextMenuSources sources;
    auto key = platform::canonicalPath(bundle);
    auto item = sources.applicationItem(key);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->name, "Editor");
    EXPECT_EQ(item->bundleIdentifier, "co.example.editor");
    EXPECT_EQ(sources.runningProcess(key), 501);
    EXPECT_FALSE(sources.applicationItem("/Applications/Missing.app"));
    EXPECT_FALSE(sources.runningProcess(""));
}

} // namespace
