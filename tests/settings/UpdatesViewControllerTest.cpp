#include "settings/UpdatesViewController.h"

#include "diagnostics/ActivityEvent.h"
#include "diagnostics/TarvelloDiagnostics.h"
#include "runtime/MainBundle.h"
#include "settings/PreferencesTabViewController.h"
#include "settings/SettingsWindow.h"
#include "settings/SettingsWindowController.h"
#include "shell/SimulatedSoftwareUpdater.h"
#include "shell/SoftwareUpdateController.h"

#include "SettingsTestSupport.h"

#include <QCheckBox>
#include <QPushButton>

using namespace tarvello;
using tarvello::testing::SettingsTest;

namespace {

// The tab over an updater of its own and a diagnostics reporter that sends nothing.
class UpdatesViewControllerTest : public SettingsTest {
protected:
    platform::ScopedServiceOverride<MainBundle> bundle{nullptr};
    std::shared_ptr<SimulatedSoftwareUpdater> updater;
    std::optional<platform::ScopedServiceOverride<SoftwareUpdateController>> installedUpdates;
    int uploads = 0;
    platform::ScopedServiceOverride<TarvelloDiagnostics> installedDiagnostics{
        TarvelloDiagnostics::make({[](TarvelloDiagnostics::ExceptionHandler) {
                                       return TarvelloDiagnostics::ExceptionHandler{};
                                   },
                                   [] { return std::optional<DiagnosticsSessionOwner>(); },
                                   [](const DiagnosticsSessionOwner&) { return false; },
                                   [this](const auto&, const auto&, auto, auto) { ++uploads; },
                                   [] { return DeviceFacts{}; }, [](const nlohmann::json&) {}})};
    std::shared_ptr<SettingsWindowController> controller;

    // A build with or without an update feed and signing key.
    void useBuild(bool configured) {
        platform::PropertyDictionary info{{"CFBundleVersion", "31"}};
        if (configured) {
            info["TarvelloUpdateFeedURL"] = "https://updates.example.test/appcast.xml";
            info["TarvelloUpdatePublicEDKey"] = "pfIShU4dEXqPd5ObYNfDBiQWcXozk7estwzTnF9BamQ=";
        } else {
            info["TarvelloUpdateFeedURL"] = "$(TARVELLO_UPDATE_FEED_URL)";
        }
        MainBundle::serviceSlot().replace(std::make_shared<MainBundle>(info, std::nullopt));
        auto dependencies = SoftwareUpdateController::Dependencies::standard(ShellServices{});
        dependencies.alerts = alerts;
        dependencies.settingsWindow = ShellServices::inactive().settingsWindow;
        dependencies.makeUpdater = [this](std::weak_ptr<SoftwareUpdaterDelegate> delegate) {
            updater = std::make_shared<SimulatedSoftwareUpdater>(std::move(delegate));
            return updater;
        };
        dependencies.installPinnedSessionConfiguration = [] {};
        installedUpdates.emplace(SoftwareUpdateController::make(std::move(dependencies)));
        completeSetup();
        controller = SettingsWindowController::make(services());
        controller->showSettingsWindow();
        settle();
        controller->selectPreferencesTab("updates");
    }
    UpdatesViewController& updates() {
        return dynamic_cast<UpdatesViewController&>(
            controller->preferencesViewController().page(PreferencesTab::updates));
    }
    void reopen() {
        controller->window().close();
        settle();
        controller->showSettingsWindow();
        settle();
    }
    void renderBoth(const std::string& file) {
        for (auto appearance : {platform::Appearance::light, platform::Appearance::dark}) {
            useStyle(appearance);
            controller->refreshContent();
            render(controller->window(), file, appearance);
        }
    }
};

TEST_F(UpdatesViewControllerTest, WithoutAFeedTheUpdateControlsAreOffAndReportingStillWorks) {
    useBuild(false);
    auto& automatic = updates().automaticUpdatesCheckbox();
    auto& check = updates().checkForUpdatesButton();
    EXPECT_EQ(automatic.text(), "Automatically check for updates");
    EXPECT_EQ(check.text(), "Check for Updates...");
    EXPECT_FALSE(automatic.isChecked());
    EXPECT_FALSE(automatic.isEnabled());
    EXPECT_FALSE(check.isEnabled());

    // A fresh installation: off, and nothing tracked.
    auto& reporting = updates().diagnosticsReportingCheckbox();
    EXPECT_EQ(reporting.text(), "Share diagnostics and basic activity");
    EXPECT_FALSE(reporting.isChecked());
    renderBoth("updates-unconfigured");

    reporting.click();
    EXPECT_TRUE(reporting.isChecked());
    EXPECT_TRUE(env.defaults().boolForKey(diagnosticsReportingEnabledKey));
    auto marker = env.defaults().dictionary(TarvelloDiagnostics::runningSessionKey);
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->at("build"), platform::PropertyValue("31"));

    // Off removes the queued reports at once.
    TarvelloDiagnostics::shared().enqueueReport(
        TarvelloDiagnosticReport{"exception", "ab", "", "E", {}}.makeDictionary());
    reporting.click();
    EXPECT_FALSE(reporting.isChecked());
    EXPECT_FALSE(env.defaults().boolForKey(diagnosticsReportingEnabledKey));
    EXPECT_FALSE(env.defaults().object(TarvelloDiagnostics::pendingReportsKey));
    EXPECT_FALSE(env.defaults().object(TarvelloDiagnostics::runningSessionKey));
    EXPECT_FALSE(updater && updater->starts() > 0);
    EXPECT_TRUE(alerts->shown.empty());
}

TEST_F(UpdatesViewControllerTest, TheBoxMirrorsTheUpdatersFlagAndTheButtonChecksOnce) {
    useBuild(true);
    auto& automatic = updates().automaticUpdatesCheckbox();
    EXPECT_TRUE(automatic.isEnabled());
    EXPECT_TRUE(updates().checkForUpdatesButton().isEnabled());
    ASSERT_TRUE(updater);
    EXPECT_TRUE(automatic.isChecked());
    renderBoth("updates-configured");

    automatic.click();
    EXPECT_FALSE(updater->automaticallyChecksForUpdates());
    reopen();
    EXPECT_FALSE(updates().automaticUpdatesCheckbox().isChecked());
    // The framework's flag, not the box, is what the tab shows.
    updater->setAutomaticallyChecksForUpdates(true);
    reopen();
    EXPECT_TRUE(updates().automaticUpdatesCheckbox().isChecked());

    updates().checkForUpdatesButton().click();
    EXPECT_EQ(updater->userInitiatedChecks(), 1);
    EXPECT_TRUE(alerts->shown.empty());
}

} // namespace
