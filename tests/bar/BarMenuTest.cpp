#include "bar/BarPanel.h"
#include "bar/PanelButtons.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/ProcessLauncher.h"
#include "platform/core/UserDefaults.h"
#include "platform/desktop/KeyCodes.h"
#include "platform/sim/SimulatedApplicationHandlers.h"
#include "platform/sim/SimulatedDesktop.h"
#include "platform/ui/MenuModel.h"
#include "platform/ui/RecordingMenuPresenter.h"
#include "platform/ui/SyntheticInput.h"
#include "storage/database/TarvelloSettingsDatabase.h"
#include "support/TemporaryFolder.h"
#include "tracking/TrackingTestSupport.h"
#include "workspace/Workspace.h"

#include "BarViewTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace tarvello;
namespace KeyCode = platform::KeyCode;
namespace ModifierFlag = platform::ModifierFlag;

namespace {

// The program's bars on two displays of a simulated desktop, with their workspace.
class BarMenuTest : public ::testing::Test, protected tarvello::testing::BarViewTest {
protected:
    BarMenuTest() {
        sim->addDisplay(platform::DisplaySetup{
            .id = 1, .bounds = {0, 0, 1440, 900}, .isBuiltIn = true, .spaces = {{.id = 1}}});
        sim->addDisplay(platform::DisplaySetup{
            .id = 2, .bounds = {1440, 0, 1920, 1080}, .spaces = {{.id = 11}}});
        services->terminateApplication = [this] { ++terminations; };
        services->beep = [this] { ++beeps; };
        services->endBadgeMode = [this] { ++badgeModeEnds; };
        workspace->start(TarvelloRunMode::bar);
        env.scheduler().runUntilIdle();
    }
    ~BarMenuTest() override {
        workspace->stop();
        env.scheduler().runUntilIdle();
    }

    BarPanel& bar(std::uint32_t displayID) {
        return dynamic_cast<BarPanel&>(*workspace->screens.storage.at(displayID)->tarvello);
    }
    const platform::MenuItem& first(std::uint32_t displayID) {
        bar(displayID).updateContextMenuItems();
        return bar(displayID).contextMenu().items.front();
    }

    tarvello::testing::ScopedTrackingModel model;
    std::shared_ptr<platform::SimulatedDesktop> sim = platform::SimulatedDesktop::make();
    platform::ScopedDesktop installed{sim};
    std::shared_ptr<platform::SimulatedApplicationHandlers> handlers =
        std::make_shared<platform::SimulatedApplicationHandlers>();
    platform::ScopedServiceOverride<platform::ApplicationHandlers> installedHandlers{handlers};
    std::shared_ptr<platform::RecordingProcessLauncher> launcher =
        std::make_shared<platform::RecordingProcessLauncher>();
    platform::ScopedServiceOverride<platform::ProcessLauncher> installedLauncher{launcher};
    platform::ScopedRecordingMenuPresenter menus;
    std::shared_ptr<BarServices> services = std::make_shared<BarServices>();
    std::shared_ptr<tarvello::Workspace> workspace =
        std::make_shared<tarvello::Workspace>(std::make_shared<QtBarFactory>(services), nullptr);
    platform::ScopedServiceOverride<tarvello::Workspace> installedWorkspace{workspace};
    int terminations = 0;
    int beeps = 0;
    int badgeModeEnds = 0;
};

TEST_F(BarMenuTest, AHiddenBarsMenuOffersShowTheOthersHide) {
    workspace->hideBar(2);
    EXPECT_EQ(first(2).title, "Show");
    EXPECT_EQ(first(2).keyEquivalent, "o");
    EXPECT_EQ(first(1).title, "Hide");
    EXPECT_EQ(first(1).keyEquivalent, "h");
    std::vector<std::string> titles;
    for (const auto& item : bar(1).contextMenu().items) {
        titles.push_back(item.isSeparator ? "-" : item.title + " " + item.keyEquivalent);
    }
    EXPECT_EQ(titles,
              (std::vector<std::string>{"Hide h", "-", "Settings ,", "-", "Restart r", "Quit q"}));

    // Command-O does nothing on a shown bar, shows a hidden one; Command-H hides.
    EXPECT_FALSE(bar(1).performMenuKeyEquivalent(KeyCode::o, ModifierFlag::command));
    EXPECT_TRUE(bar(2).performMenuKeyEquivalent(KeyCode::o, ModifierFlag::command));
    EXPECT_FALSE(workspace->isBarHidden(2));
    EXPECT_TRUE(bar(1).performMenuKeyEquivalent(KeyCode::h, ModifierFlag::command));
    EXPECT_TRUE(workspace->isBarHidden(1));
    EXPECT_FALSE(bar(1).performMenuKeyEquivalent(KeyCode::h, ModifierFlag::option));
    EXPECT_EQ(badgeModeEnds, 2) << "each performed key equivalent ends badge mode";
}

TEST_F(BarMenuTest, TheMenuSaysOnceWhileSettingsCannotBeSaved) {
    auto titles = [this] {
        bar(1).updateContextMenuItems();
        std::vector<std::string> result;
        for (const auto& item : bar(1).contextMenu().items) {
            result.push_back(item.isSeparator ? "-" : item.title);
        }
        return result;
    };
    const std::vector<std::string> usual{"Hide", "-", "Settings", "-", "Restart", "Quit"};
    auto withNotice = usual;
    withNotice.insert(withNotice.end(), {"-", "Settings cannot be saved"});

    // A domain whose saves fail until the disk has room again.
    tarvello::testing::TemporaryFolder home;
    bool diskFull = true;
    auto domain = platform::UserDefaults::makePersistent(
        home / "settings.plist", [&](auto&, auto, auto) { return !diskFull; });
    platform::ScopedServiceOverride<platform::UserDefaults> installed{domain};
    EXPECT_EQ(titles(), usual);
    domain->set("TarvelloClockEnabled", false);
    domain->synchronize();
    EXPECT_EQ(titles(), withNotice);
    EXPECT_EQ(titles(), withNotice);
    EXPECT_FALSE(bar(1).contextMenu().item("Settings cannot be saved")->isEnabled);
    diskFull = false;
    domain->synchronize();
    EXPECT_EQ(titles(), usual);
}

// Learned usage that cannot reach its file gets one line of its own, naming the file and why.
TEST_F(BarMenuTest, TheMenuNamesTheFileWhileUsageCannotBeSaved) {
    auto titles = [this] {
        bar(1).updateContextMenuItems();
        std::vector<std::string> result;
        for (const auto& item : bar(1).contextMenu().items) {
            result.push_back(item.isSeparator ? "-" : item.title);
        }
        return result;
    };
    const std::vector<std::string> usual{"Hide", "-", "Settings", "-", "Restart", "Quit"};
    tarvello::testing::TemporaryFolder home;
    std::ofstream(home / "data") << "a file where the data folder should be";
    auto blocked = std::make_shared<TarvelloSettingsDatabase>(
        platform::URL::fileURL(home / "data/Tarvello.sqlite3"));
    platform::ScopedServiceOverride<TarvelloSettingsDatabase> installedDatabase{blocked};
    EXPECT_EQ(titles(), usual);
    blocked->recordApplicationUsage("/Applications/Editor.app", platform::Date{100});
    blocked->recordApplicationUsage("/Applications/Editor.app", platform::Date{200});
    auto notice = "Usage cannot be saved to " + home / "data/Tarvello.sqlite3" + ": " +
                  blocked->writeProblem().value_or(TarvelloSettingsDatabase::WriteProblem{}).reason;
    auto withNotice = usual;
    withNotice.insert(withNotice.end(), {"-", notice});
    EXPECT_EQ(titles(), withNotice);
    EXPECT_EQ(titles(), withNotice) << "once, however often the menu opens";
    EXPECT_FALSE(bar(1).contextMenu().item(notice)->isEnabled);

    auto writable = std::make_shared<TarvelloSettingsDatabase>(
        platform::URL::fileURL(home / "elsewhere/Tarvello.sqlite3"));
    platform::ScopedServiceOverride<TarvelloSettingsDatabase> installedWritable{writable};
    EXPECT_EQ(titles(), usual);
}

TEST_F(BarMenuTest, ARightClickOpensTheMenuAndPinsTheBarWhileOpen) {
    platform::SyntheticInput input(bar(1).window());
    input.click(QPointF(700, 20), Qt::RightButton);
    ASSERT_NE(menus->open(), nullptr);
    EXPECT_EQ(menus->open()->view, &bar(1).window());
    EXPECT_EQ(menus->open()->point, QPointF(700, 20));
    EXPECT_TRUE(workspace->contextMenuPresentedTarvelloDisplayIDs.count(1));
    menus->dismiss();
    EXPECT_FALSE(workspace->contextMenuPresentedTarvelloDisplayIDs.count(1));

    EXPECT_TRUE(bar(2).presentContextMenuAtCenter());
    EXPECT_EQ(menus->open()->point, QPointF(960, 21));
    ASSERT_TRUE(menus->choose({"Hide"}));
    EXPECT_TRUE(workspace->isBarHidden(2));
}

TEST_F(BarMenuTest, RestartStartsTheReplacementAndQuitsOnTheNextTurn) {
    bar(1).presentContextMenuAtCenter();
    ASSERT_TRUE(menus->choose({"Restart"}));
    ASSERT_EQ(launcher->launches.size(), 1u);
    EXPECT_EQ(launcher->launches[0].arguments,
              (std::vector<std::string>{"--tarvello-replace-existing-instance"}));
    EXPECT_EQ(terminations, 0);
    env.scheduler().runOneTurn();
    EXPECT_EQ(terminations, 1);

    launcher->failure = "exec failed";
    bar(1).presentContextMenuAtCenter();
    ASSERT_TRUE(menus->choose({"Restart"}));
    env.scheduler().runUntilIdle();
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(beeps, 1);

    bar(1).presentContextMenuAtCenter();
    ASSERT_TRUE(menus->choose({"Quit"}));
    EXPECT_EQ(terminations, 2);
}

TEST_F(BarMenuTest, TheNoticeButtonsOpenSystemSettings) {
    sim->setAccessibilityTrusted(false);
    bar(1).setAccessibilityPermissionGranted(false);
    int posts = 0;
    auto token = env.notifications().addObserver("tarvelloAccessibilitySettingsDidOpen",
                                                 [&](const platform::Notification& note) {
                                                     ++posts;
                                                     EXPECT_EQ(note.object, nullptr);
                                                 });
    platform::SyntheticInput input(bar(1).window());
    auto& accessibility = bar(1).openSettingsButton();
    input.click(QPointF(accessibility.mapTo(&bar(1).window(), accessibility.rect().center())));
    EXPECT_EQ(sim->trustPromptCount(), 1);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(
        handlers->openedURLs(),
        (std::vector<std::string>{
            "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"}));

    // Neither Desktop & Dock address opens: System Settings itself.
    handlers->refuseURL("x-apple.systempreferences:com.apple.Desktop-Settings.extension");
    handlers->refuseURL("x-apple.systempreferences:com.apple.preference.dock");
    input.click(QRectF(bar(1).dockSettingsButton().geometry()).center());
    auto opened = handlers->openedURLs();
    ASSERT_EQ(opened.size(), 4u);
    EXPECT_EQ(opened[1], "x-apple.systempreferences:com.apple.Desktop-Settings.extension");
    EXPECT_EQ(opened[2], "x-apple.systempreferences:com.apple.preference.dock");
    EXPECT_EQ(opened[3], "/System/Applications/System Settings.app");
}

// Where nothing takes the pane's address (Linux), the desktop's own accessibility settings open,
// else its settings, else the log says what turns accessibility on.
TEST_F(BarMenuTest, WithoutThePaneTheDesktopsAccessibilitySettingsOpen) {
    handlers->refuseURL(
        "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility");
    const std::string panel = "/usr/share/applications/gnome-accessibility-panel.desktop";
    const std::string settings = "/usr/share/applications/org.gnome.Settings.desktop";
    sim->setInstalledApplication("com.apple.systempreferences", settings);
    sim->setInstalledApplication("com.apple.preference.universalaccess", panel);
    BarPanel::openAccessibilityPrivacySettings();
    ASSERT_EQ(sim->openApplicationRequests().size(), 1u);
    EXPECT_EQ(platform::URL::fileURL(sim->openApplicationRequests()[0]).path(),
              platform::URL::fileURL(panel).path());

    auto bare = platform::SimulatedDesktop::make();
    platform::ScopedDesktop installedBare{bare};
    BarPanel::openAccessibilityPrivacySettings();
    EXPECT_TRUE(bare->openApplicationRequests().empty());
    EXPECT_TRUE(env.log().contains("[Bar] this desktop has no accessibility settings installed"));
}

} // namespace
