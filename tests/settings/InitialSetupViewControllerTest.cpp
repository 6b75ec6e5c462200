#include "settings/InitialSetupViewController.h"

#include "app/runtime/MainBundle.h"
#include "foundation/TarvelloAccessibilitySettings.h"
#include "foundation/TarvelloPalette.h"
#include "platform/desktop/ApplicationNotifications.h"
#include "settings/SegmentedControl.h"
#include "settings/SettingsContentView.h"
#include "settings/SettingsControls.h"
#include "settings/SettingsWindow.h"
#include "settings/SettingsWindowController.h"

#include "SettingsTestSupport.h"

#include <QPushButton>

using namespace tarvello;
using tarvello::testing::SettingsTest;

namespace {

class InitialSetupViewControllerTest : public SettingsTest {
protected:
    std::shared_ptr<SettingsWindowController> controller =
        SettingsWindowController::make(services());
    InitialSetupViewController& page = controller->initialSetupViewController();
    std::vector<TarvelloRunMode> picked;

    InitialSetupViewControllerTest() {
        page.onSelectedRunModeChange =
            [this, store = page.onSelectedRunModeChange](TarvelloRunMode mode) {
                picked.push_back(mode);
                store(mode);
            };
        controller->showSettingsWindow();
        settle();
    }
    QString statusColor() {
        return page.accessibilityStatusLabel().palette().color(QPalette::WindowText).name();
    }
    QString colorOf(const platform::DynamicColor& color) {
        return platform::resolvedQColor(color, platform::Appearance::light).name();
    }
    void clickSegment(int index) {
        auto frame = page.runModeControl().segmentFrame(index);
        QMouseEvent press(QEvent::MouseButtonPress, frame.center(), frame.center(), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, frame.center(), frame.center(),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&page.runModeControl(), &press);
        QApplication::sendEvent(&page.runModeControl(), &release);
    }
};

TEST_F(InitialSetupViewControllerTest, AFreshPageAsksForAModeAndRefusesToStart) {
    EXPECT_EQ(page.runModeControl().selectedSegment(), -1);
    EXPECT_EQ(page.modeDescriptionLabel().text(),
              "Choose whether to use the full Bar or a Dock-only Launcher.");
    EXPECT_TRUE(page.dockSetupRow().isHidden());
    EXPECT_FALSE(page.startButton().isEnabled());
    EXPECT_EQ(page.startButton().toolTip(),
              "Choose a run mode and grant Accessibility permission first");
    EXPECT_EQ(page.accessibilityStatusLabel().text(), "Granted");
    EXPECT_EQ(statusColor(), colorOf(TarvelloPalette::systemGreenColor()));
    // Return does nothing while Start is disabled; nor does a press of it from code.
    sendKey(controller->window(), Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(app->beeps(), 0);
    page.finishSetup();
    EXPECT_EQ(app->beeps(), 1);
    for (auto appearance : {platform::Appearance::light, platform::Appearance::dark}) {
        useStyle(appearance);
        page.refresh();
        render(controller->window(), "first-run-fresh", appearance);
    }
}

TEST_F(InitialSetupViewControllerTest, TheDockChoiceShowsItsRowAndIsStored) {
    clickSegment(1);
    EXPECT_EQ(picked, std::vector<TarvelloRunMode>{TarvelloRunMode::dockLauncher});
    EXPECT_FALSE(page.dockSetupRow().isHidden());
    EXPECT_EQ(env.defaults().string("TarvelloInitialSetupSelectedRunModeV1"), "dockLauncher");
    EXPECT_TRUE(page.startButton().isEnabled());
    EXPECT_EQ(page.startButton().toolTip(), "Finish setup and start Tarvello");
    // The row and the button stay inside the card and the page.
    EXPECT_LE(page.showAppInFinderButton().mapTo(&page.view(), QPoint(0, 0)).x() +
                  page.showAppInFinderButton().width(),
              476);
    page.showAppInFinderButton().click();
    ASSERT_EQ(fileViewer->selections.size(), 1u);
    EXPECT_EQ(fileViewer->selections[0], std::vector<std::string>{*MainBundle::executablePath()});
    for (auto appearance : {platform::Appearance::light, platform::Appearance::dark}) {
        useStyle(appearance);
        page.refresh();
        render(controller->window(), "first-run-dock", appearance);
    }

    clickSegment(0);
    EXPECT_TRUE(page.dockSetupRow().isHidden());
    page.setSelectedRunMode(TarvelloRunMode::dockLauncher);
    EXPECT_EQ(picked.size(), 2u); // from code, nothing is reported
    EXPECT_EQ(page.runModeControl().selectedSegment(), 1);
}

TEST_F(InitialSetupViewControllerTest, TrustGrantedElsewhereShowsOnTheNextActivation) {
    sim->setAccessibilityTrusted(false);
    clickSegment(0);
    page.refresh();
    EXPECT_EQ(page.accessibilityStatusLabel().text(), "Required");
    EXPECT_EQ(statusColor(), colorOf(TarvelloPalette::systemRedColor()));
    EXPECT_EQ(page.grantAccessButton().text(), "Grant Access…");
    EXPECT_FALSE(page.startButton().isEnabled());
    int opened = 0;
    auto token = env.notifications().addObserver(tarvelloAccessibilitySettingsDidOpen,
                                                 [&](const platform::Notification&) { ++opened; });
    page.grantAccessButton().click();
    EXPECT_EQ(sim->trustPromptCount(), 1);
    EXPECT_EQ(opened, 1);
    page.finishSetup();
    EXPECT_EQ(app->beeps(), 1);

    sim->setAccessibilityTrusted(true);
    env.notifications().post(platform::ApplicationNotifications::didBecomeActive);
    settle();
    EXPECT_EQ(page.accessibilityStatusLabel().text(), "Granted");
    EXPECT_EQ(statusColor(), colorOf(TarvelloPalette::systemGreenColor()));
    EXPECT_EQ(page.grantAccessButton().text(), "Open Settings…");
    EXPECT_TRUE(page.startButton().isEnabled());
    for (auto appearance : {platform::Appearance::light, platform::Appearance::dark}) {
        useStyle(appearance);
        page.refresh();
        render(controller->window(), "first-run-granted", appearance);
    }
}

TEST_F(InitialSetupViewControllerTest, QuitEndsTheProgram) {
    page.quitButton().click();
    EXPECT_EQ(app->terminationRequests(), 1);
}

} // namespace
