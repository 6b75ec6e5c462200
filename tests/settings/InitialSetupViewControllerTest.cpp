#include "settings/InitialSetupViewController.h"

#include "foundation/TarvelloAccessibilitySettings.h"
#include "foundation/TarvelloPalette.h"
#include "platform/desktop/ApplicationNotifications.h"
#include "runtime/MainBundle.h"
#include "settings/InitialSetupPresentation.h"
#include "settings/SegmentedControl.h"
#include "settings/SettingsContentView.h"
#include "settings/SettingsControls.h"
#include "settings/SettingsPageMetrics.h"
#include "settings/SettingsWindow.h"
#include "settings/SettingsWindowController.h"
#include "settings/SettingsWindowMode.h"
#include "support/DesktopWithoutDock.h"

#include "SettingsTestSupport.h"

#include <QPushButton>

#include <optional>
#include <string>

using namespace tarvello;
using tarvello::testing::SettingsTest;

namespace {

class InitialSetupViewControllerTest : public SettingsTest {
protected:
    std::shared_ptr<SettingsWindowController> controller =
        SettingsWindowController::make(services());
    InitialSetupViewController& page = controller->initialSetupViewController();
    std::vector<TarvelloRunMode> picked;
    const std::string filesApplication = "/usr/share/applications/org.example.Files.desktop";

    InitialSetupViewControllerTest() {
        handlers->setHandlersForContentType("public.folder",
                                            {{filesApplication}, filesApplication});
        handlers->setApplicationInformation(filesApplication, {{"CFBundleDisplayName", "Files"}});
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
    // A page made anew, with Bar chosen and stored, as an interrupted setup left it.
    std::shared_ptr<SettingsWindowController> pageWithBarChosen() {
        auto fresh = SettingsWindowController::make(services());
        fresh->showSettingsWindow();
        settle();
        storeSetupRunModeSelection(TarvelloRunMode::bar);
        fresh->initialSetupViewController().setSelectedRunMode(TarvelloRunMode::bar);
        return fresh;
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
    EXPECT_EQ(page.showAppInFinderButton().text(), "Show App in Files");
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

// Where the desktop never has a Dock, the choice says what opens Launcher instead and offers
// nothing to pin.
TEST_F(InitialSetupViewControllerTest, WithoutADockTheDockChoiceSaysHowLauncherOpens) {
    platform::ScopedDesktop withoutDock{
        std::make_shared<tarvello::testing::DesktopWithoutDock>(sim)};
    page.refresh();
    EXPECT_EQ(page.modeDescriptionLabel().text(),
              "Choose whether to use the full Bar or only the Launcher.");
    clickSegment(1);
    EXPECT_EQ(picked, std::vector<TarvelloRunMode>{TarvelloRunMode::dockLauncher});
    EXPECT_EQ(env.defaults().string("TarvelloInitialSetupSelectedRunModeV1"), "dockLauncher");
    EXPECT_EQ(page.modeDescriptionLabel().text(),
              "Run without the Bar and open Launcher by starting Tarvello again, or with the "
              "Launcher Trigger.");
    EXPECT_TRUE(page.dockSetupRow().isHidden());
    EXPECT_TRUE(page.showAppInFinderButton().isHidden() ||
                !page.showAppInFinderButton().isVisibleTo(&page.view()));
    EXPECT_EQ(page.runModeControl().toolTip().toStdString(),
              InitialSetupPresentation::runModeHelpWithoutDock);
    // The description stays whole inside the card.
    EXPECT_FALSE(page.modeDescriptionLabel().text().endsWith(QChar(0x2026)));
    EXPECT_TRUE(page.startButton().isEnabled());
    for (auto appearance : {platform::Appearance::light, platform::Appearance::dark}) {
        useStyle(appearance);
        page.refresh();
        render(controller->window(), "first-run-without-dock", appearance);
    }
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
    // Granted, the button would only open settings, and none are installed here.
    EXPECT_TRUE(page.grantAccessButton().isHidden());
    EXPECT_EQ(page.accessibilityStatusLabel().geometry().right() + 1,
              page.view().width() - settingsPageMargin);
    EXPECT_TRUE(page.startButton().isEnabled());
    for (auto appearance : {platform::Appearance::light, platform::Appearance::dark}) {
        useStyle(appearance);
        page.refresh();
        render(controller->window(), "first-run-granted", appearance);
    }
}

// Without an accessibility service no grant can help: the page says what is missing and what to
// do, under the permission, above the card's note and clear of Start.
TEST_F(InitialSetupViewControllerTest, WithoutAnAccessibilityServiceThePageSaysWhatIsMissing) {
    clickSegment(0);
    EXPECT_TRUE(page.accessibilityServiceLabel().isHidden());
    sim->setAccessibilityServiceMissing(true);
    page.refresh();
    EXPECT_EQ(page.accessibilityStatusLabel().text(), "Required");
    EXPECT_FALSE(page.startButton().isEnabled());
    ASSERT_FALSE(page.accessibilityServiceLabel().isHidden());
    EXPECT_EQ(page.accessibilityServiceLabel().text(),
              "The desktop's accessibility service is not running: install or start it "
              "(at-spi2-core), or start Tarvello inside a desktop session.");
    auto hint = page.accessibilityServiceLabel().geometry();
    EXPECT_GT(hint.top(), page.grantAccessButton().geometry().bottom());
    EXPECT_LT(hint.bottom() + 14, page.startButton().geometry().top());
    for (auto appearance : {platform::Appearance::light, platform::Appearance::dark}) {
        useStyle(appearance);
        page.refresh();
        render(controller->window(), "first-run-no-accessibility-service", appearance);
    }

    sim->setAccessibilityServiceMissing(false);
    sim->setAccessibilityTrusted(true);
    page.refresh();
    EXPECT_TRUE(page.accessibilityServiceLabel().isHidden());
    EXPECT_TRUE(page.startButton().isEnabled());
}

// A press of Grant Access is answered on the page, whatever the desktop answers: many desktops
// run no notification service to show what the press found. Once trust comes the note goes.
TEST_F(InitialSetupViewControllerTest, GrantAccessIsAnsweredOnThePage) {
    struct Case {
        const char* name;
        bool serviceMissing;
        std::optional<bool> answer;
        std::string_view before;
        std::string_view after;
        bool isProblem;
    };
    for (const auto& each : {
             Case{"no-accessibility-service", true, false,
                  InitialSetupPresentation::accessibilityServiceMissingText,
                  InitialSetupPresentation::accessibilityServiceMissingAfterGrantText, true},
             Case{"refused", false, false, "",
                  InitialSetupPresentation::accessibilityGrantAwaitedText, false},
             Case{"silent", false, std::nullopt, "",
                  InitialSetupPresentation::accessibilityGrantAwaitedText, false},
         }) {
        SCOPED_TRACE(each.name);
        sim->setAccessibilityServiceMissing(each.serviceMissing);
        if (each.answer) {
            sim->setAccessibilityTrusted(*each.answer);
        } else {
            sim->withholdAccessibilityTrust();
        }
        auto fresh = pageWithBarChosen();
        auto& pending = fresh->initialSetupViewController();
        EXPECT_EQ(pending.accessibilityServiceLabel().text().toStdString(), each.before);
        EXPECT_EQ(pending.accessibilityServiceLabel().isHidden(), each.before.empty());

        pending.grantAccessButton().click();
        ASSERT_FALSE(pending.accessibilityServiceLabel().isHidden());
        EXPECT_EQ(pending.accessibilityServiceLabel().text().toStdString(), each.after);
        EXPECT_EQ(
            pending.accessibilityServiceLabel().palette().color(QPalette::WindowText).name() ==
                colorOf(TarvelloPalette::systemRedColor()),
            each.isProblem);
        // Whole, under the row and clear of Start.
        EXPECT_FALSE(pending.accessibilityServiceLabel().text().endsWith(QChar(0x2026)));
        auto note = pending.accessibilityServiceLabel().geometry();
        EXPECT_GT(note.top(), pending.grantAccessButton().geometry().bottom());
        EXPECT_LT(note.bottom() + 14, pending.startButton().geometry().top());
        for (auto appearance : {platform::Appearance::light, platform::Appearance::dark}) {
            useStyle(appearance);
            pending.refresh();
            render(fresh->window(), std::string("first-run-grant-pressed-") + each.name,
                   appearance);
        }

        sim->setAccessibilityServiceMissing(false);
        sim->setAccessibilityTrusted(true);
        // What the program does once the answer is in.
        fresh->refreshContent();
        EXPECT_TRUE(pending.accessibilityServiceLabel().isHidden());
        EXPECT_TRUE(pending.startButton().isEnabled());
        fresh->window().hide();
    }
}

// The desktop may take its time with the first answer on the trust (busy, its service starting):
// until it answers, the page keeps the row as it was made rather than telling a new user that
// anything is missing, however long that takes, and Start waits.
TEST_F(InitialSetupViewControllerTest, NoAnswerOnTheTrustYetIsNoRefusal) {
    struct Case {
        const char* name;
        double silence;
        std::optional<bool> answer;
        const char* status;
        bool startEnabled;
    };
    for (const auto& each :
         {Case{"granted", 2, true, "Granted", true}, Case{"refused", 2, false, "Required", false},
          Case{"silent", 600, std::nullopt, "", false}}) {
        SCOPED_TRACE(each.name);
        sim->withholdAccessibilityTrust();
        auto fresh = pageWithBarChosen();
        auto& pending = fresh->initialSetupViewController();
        // Activations refresh the page meanwhile.
        for (double waited = 0; waited < each.silence; waited += 1) {
            env.notifications().post(platform::ApplicationNotifications::didBecomeActive);
            env.scheduler().advance(1);
        }
        EXPECT_EQ(pending.accessibilityStatusLabel().text(), "");
        EXPECT_EQ(pending.grantAccessButton().text(), "Grant Access…");
        EXPECT_FALSE(pending.startButton().isEnabled());
        if (each.answer) {
            sim->setAccessibilityTrusted(*each.answer);
            // What the program does once the answer is in.
            fresh->refreshContent();
        }
        EXPECT_EQ(pending.accessibilityStatusLabel().text(), each.status);
        EXPECT_EQ(pending.startButton().isEnabled(), each.startEnabled);
        for (auto appearance : {platform::Appearance::light, platform::Appearance::dark}) {
            useStyle(appearance);
            pending.refresh();
            render(fresh->window(), std::string("first-run-trust-") + each.name, appearance);
        }
        fresh->window().hide();
    }
}

TEST_F(InitialSetupViewControllerTest, QuitEndsTheProgram) {
    page.quitButton().click();
    EXPECT_EQ(app->terminationRequests(), 1);
}

} // namespace
