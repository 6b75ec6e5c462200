#include "shell/SoftwareUpdateController.h"
#include "runtime/MainBundle.h"
#include "shell/SimulatedSoftwareUpdater.h"
#include "support/TestEnvironment.h"

#include "ShellTestSupport.h"

#include <gtest/gtest.h>

using namespace tarvello;
using tarvello::testing::RecordingShellServices;
using tarvello::testing::TestEnvironment;
using Issue = SoftwareUpdateController::ConfigurationIssue;

namespace {

class SoftwareUpdateControllerTest : public ::testing::Test {
protected:
    TestEnvironment env;
    std::shared_ptr<RecordingShellServices> recorder = std::make_shared<RecordingShellServices>();
    std::map<std::string, std::string, std::less<>> info{
        {"TarvelloUpdateFeedURL", "https://updates.example.test/appcast.xml"},
        {"TarvelloUpdatePublicEDKey", "pfIShU4dEXqPd5ObYNfDBiQWcXozk7estwzTnF9BamQ="}};
    int pinnedInstallations = 0;
    std::shared_ptr<SimulatedSoftwareUpdater> updater;
    platform::ScopedServiceOverride<MainBundle> bundle{nullptr};
    std::shared_ptr<SoftwareUpdateController> controller = makeController();

    std::shared_ptr<SoftwareUpdateController> makeController() {
        ShellServices services;
        services.alerts = recorder;
        services.settingsWindow = recorder;
        auto dependencies = SoftwareUpdateController::Dependencies::standard(services);
        dependencies.makeUpdater = [this](std::weak_ptr<SoftwareUpdaterDelegate> delegate) {
            updater = std::make_shared<SimulatedSoftwareUpdater>(std::move(delegate));
            return updater;
        };
        dependencies.installPinnedSessionConfiguration = [this] { ++pinnedInstallations; };
        useInfo();
        return SoftwareUpdateController::make(std::move(dependencies));
    }

    // The main bundle's Info.plist values, cleaned as the bundle cleans them.
    void useInfo() {
        platform::PropertyDictionary dictionary;
        for (const auto& [key, value] : info) {
            dictionary[key] = value;
        }
        MainBundle::serviceSlot().replace(
            std::make_shared<MainBundle>(std::move(dictionary), std::nullopt));
    }

    int refreshesAfterTurn() {
        recorder->calls.clear();
        env.scheduler().runUntilIdle();
        return recorder->count("refreshContent");
    }
};

TEST_F(SoftwareUpdateControllerTest, ConfigurationIssuesFromTheInfoValues) {
    struct Case {
        std::optional<std::string> feed;
        std::optional<std::string> key;
        std::vector<Issue> issues;
    };
    const Case cases[] = {
        {"https://updates.example.test/appcast.xml", "key", {}},
        {"  $(TARVELLO_UPDATE_FEED_URL) \n", "key", {Issue::feedURL}},
        {"$(TARVELLO_UPDATE_FEED_URL", "key", {}},
        {"https://bad host/feed", "key", {Issue::feedURL}},
        {std::nullopt, "$(KEY)", {Issue::feedURL, Issue::publicKey}},
        {"https://updates.example.test/feed", " ", {Issue::publicKey}},
    };
    for (const auto& c : cases) {
        info.clear();
        if (c.feed) {
            info["TarvelloUpdateFeedURL"] = *c.feed;
        }
        if (c.key) {
            info["TarvelloUpdatePublicEDKey"] = *c.key;
        }
        useInfo();
        EXPECT_EQ(controller->configurationIssues(), c.issues) << c.feed.value_or("none");
    }
}

TEST_F(SoftwareUpdateControllerTest, UnconfiguredBuildStaysOffAndAlertsOnlyOnAnExplicitCheck) {
    info.clear();
    useInfo();
    controller->startIfConfigured();
    controller->setAutomaticallyChecksForUpdates(true);
    EXPECT_FALSE(controller->automaticChecksEnabled());
    EXPECT_EQ(updater, nullptr);
    EXPECT_TRUE(recorder->alerts.empty());

    controller->checkForUpdatesNow();
    EXPECT_EQ(updater, nullptr);
    ASSERT_EQ(recorder->alerts.size(), 1u);
    auto [alert, presentation] = recorder->alerts.front();
    EXPECT_EQ(alert.messageText, "Updates aren't configured for this build");
    EXPECT_EQ(alert.buttons, std::vector<std::string>{"OK"});
    EXPECT_TRUE(alert.informativeText.starts_with(
        "Set TARVELLO_UPDATE_FEED_URL and TARVELLO_UPDATE_PUBLIC_ED_KEY. "))
        << alert.informativeText;
    EXPECT_EQ(presentation, AlertPresenter::Presentation::modal);
    EXPECT_EQ(pinnedInstallations, 0);
}

TEST_F(SoftwareUpdateControllerTest, TheFrameworkStartsOnceBehindThePinnedTransport) {
    EXPECT_TRUE(controller->automaticChecksEnabled()); // creates without starting
    ASSERT_NE(updater, nullptr);
    EXPECT_EQ(updater->starts(), 0);

    controller->checkForUpdatesNow();
    controller->checkForUpdatesNow();
    controller->startIfConfigured();
    EXPECT_TRUE(controller->hasStartedUpdater());
    EXPECT_EQ(updater->starts(), 1);
    EXPECT_EQ(updater->userInitiatedChecks(), 2);
    EXPECT_GE(pinnedInstallations, 1);
    EXPECT_TRUE(recorder->alerts.empty());
}

TEST_F(SoftwareUpdateControllerTest, ScheduledUpdateOutOfFocusBecomesAGentleReminder) {
    controller->startIfConfigured();
    updater->offerUpdate(SoftwareUpdateItem{"2.5"});

    // In focus the framework shows it itself.
    updater->runScheduledCheck(true);
    EXPECT_EQ(controller->pendingScheduledUpdateVersion(), std::nullopt);
    EXPECT_EQ(refreshesAfterTurn(), 0);

    updater->runScheduledCheck(false);
    EXPECT_EQ(controller->pendingScheduledUpdateVersion(), "2.5");
    EXPECT_EQ(recorder->count("refreshContent"), 0); // never inline
    EXPECT_EQ(refreshesAfterTurn(), 1);

    updater->runScheduledCheck(false);
    EXPECT_EQ(refreshesAfterTurn(), 0);

    controller->setAutomaticallyChecksForUpdates(true);
    EXPECT_EQ(controller->pendingScheduledUpdateVersion(), "2.5");
    controller->checkForUpdatesNow();
    EXPECT_EQ(controller->pendingScheduledUpdateVersion(), std::nullopt);
    EXPECT_EQ(refreshesAfterTurn(), 1);
}

TEST_F(SoftwareUpdateControllerTest, AttentionFinishingOrSwitchingOffClearsTheReminder) {
    controller->startIfConfigured();
    updater->offerUpdate(SoftwareUpdateItem{"2.5"});
    std::vector<std::function<void()>> clearers{
        [this] { updater->receiveUserAttention(); },
        [this] { updater->finishUpdateSession(); },
        [this] { controller->setAutomaticallyChecksForUpdates(false); },
    };
    for (const auto& clear : clearers) {
        updater->runScheduledCheck(false);
        EXPECT_EQ(refreshesAfterTurn(), 1);
        clear();
        EXPECT_EQ(controller->pendingScheduledUpdateVersion(), std::nullopt);
        EXPECT_EQ(refreshesAfterTurn(), 1);
        clear();
        EXPECT_EQ(refreshesAfterTurn(), 0);
    }
    EXPECT_FALSE(updater->automaticallyChecksForUpdates());
}

} // namespace
