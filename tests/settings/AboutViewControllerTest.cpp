#include "settings/AboutViewController.h"

#include "runtime/MainBundle.h"
#include "settings/PreferencesTabViewController.h"
#include "settings/SettingsControls.h"
#include "settings/SettingsWindow.h"
#include "settings/SettingsWindowController.h"
#include "settings/SoftwareUpdateNoticesViewController.h"
#include "support/TemporaryFolder.h"

#include "SettingsTestSupport.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include <filesystem>
#include <fstream>

using namespace tarvello;
using tarvello::testing::SettingsTest;

namespace {

class AboutViewControllerTest : public SettingsTest {
protected:
    tarvello::testing::TemporaryFolder folder;
    platform::ScopedServiceOverride<MainBundle> bundle{std::make_shared<MainBundle>(
        platform::PropertyDictionary{{"CFBundleShortVersionString", "1.4"},
                                     {"CFBundleVersion", "210"},
                                     {"TarvelloSupportEmailAddress", "help@example.test"}},
        folder / "Resources")};
    std::shared_ptr<SettingsWindowController> controller;

    AboutViewControllerTest() {
        std::filesystem::create_directories(folder / "Resources");
        std::filesystem::copy_file(std::filesystem::path(tarvello::testing::sourceDirectory()) /
                                       "resources/Tarvello.svg",
                                   folder / "Resources/Tarvello.svg");
        completeSetup();
        controller = SettingsWindowController::make(services());
        controller->showSettingsWindow();
        settle();
        controller->selectPreferencesTab("about");
    }
    AboutViewController& about() {
        return dynamic_cast<AboutViewController&>(
            controller->preferencesViewController().page(PreferencesTab::about));
    }
    int shownSheets() {
        int count = 0;
        for (auto* window : QApplication::topLevelWidgets()) {
            count +=
                dynamic_cast<SoftwareUpdateNoticesViewController*>(window) && window->isVisible()
                    ? 1
                    : 0;
        }
        return count;
    }
};

TEST_F(AboutViewControllerTest, ShowsTheBundlesVersionAndWritesToSupport) {
    EXPECT_EQ(about().versionLabel().text(), "Version 1.4 (210)");
    EXPECT_FALSE(about().appIconView().pixmap().isNull());
    about().supportEmailButton().click();
    EXPECT_EQ(handlers->openedURLs(), std::vector<std::string>{"mailto:help@example.test"});
    EXPECT_EQ(app->beeps(), 0);
    about().supportEmailButton().setText("no address");
    about().supportEmailButton().click();
    EXPECT_EQ(app->beeps(), 1);
    EXPECT_EQ(handlers->openedURLs().size(), 1u);
    about().supportEmailButton().setText("help@example.test");

    std::ofstream(folder / "Resources/OpenSourceNotices.txt") << "Licence text";
    for (auto appearance : {platform::Appearance::light, platform::Appearance::dark}) {
        useStyle(appearance);
        controller->refreshContent();
        render(controller->window(), "about", appearance);
        controller->selectPreferencesTab("keyboard");
        render(controller->window(), "preferences-shell", appearance);
        controller->selectPreferencesTab("about");
    }
}

TEST_F(AboutViewControllerTest, TheNoticesSheetIsOneSheetThatReturnCloses) {
    std::ofstream(folder / "Resources/OpenSourceNotices.txt") << "Qt\nSQLite\n";
    for (auto appearance : {platform::Appearance::light, platform::Appearance::dark}) {
        useStyle(appearance);
        controller->refreshContent();
        about().noticesButton().click();
        about().noticesButton().click();
        settle();
        EXPECT_EQ(shownSheets(), 1);
        auto* sheet = about().noticesSheet();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->windowTitle(), "Open Source Libraries License & Notices");
        EXPECT_EQ(sheet->parentWidget(), &controller->window());
        EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
        EXPECT_EQ(sheet->textView().toPlainText(), "Qt\nSQLite\n");
        EXPECT_TRUE(sheet->doneButton().isDefault());
        render(*sheet, "about-notices", appearance);
        sendKey(*sheet, Qt::Key_Return, Qt::NoModifier, "\r");
        settle();
        EXPECT_EQ(about().noticesSheet(), nullptr);
        EXPECT_EQ(shownSheets(), 0);
    }
    EXPECT_TRUE(alerts->shown.empty());

    // Once Done dropped it, the next opening reads the text again.
    std::filesystem::remove(folder / "Resources/OpenSourceNotices.txt");
    about().noticesButton().click();
    EXPECT_EQ(about().noticesSheet(), nullptr);
    ASSERT_EQ(alerts->shown.size(), 1u);
    const auto& alert = alerts->shown[0];
    EXPECT_EQ(alert.alert.messageText, "License & Notices Unavailable");
    EXPECT_EQ(alert.alert.informativeText,
              "Tarvello could not load the bundled Open Source Libraries license and notices.");
    EXPECT_EQ(alert.alert.style, Alert::Style::critical);
    EXPECT_EQ(alert.presentation, AlertPresenter::Presentation::sheetOnSettingsWindow);
}

TEST_F(AboutViewControllerTest, WithoutTheWindowShownTheNoticesButtonDoesNothing) {
    std::ofstream(folder / "Resources/OpenSourceNotices.txt") << "Qt";
    controller->window().close();
    about().showUpdateFrameworkNotices();
    EXPECT_EQ(about().noticesSheet(), nullptr);
    EXPECT_TRUE(alerts->shown.empty());
}

TEST_F(AboutViewControllerTest, AnEmptyShortVersionReadsAsZero) {
    platform::ScopedServiceOverride<MainBundle> empty(std::make_shared<MainBundle>(
        platform::PropertyDictionary{{"CFBundleShortVersionString", ""}}, std::nullopt));
    about().refresh();
    EXPECT_EQ(about().versionLabel().text(), "Version 0.0");
}

} // namespace
