#include "shell/InitialSetupPhase.h"
#include "foundation/TarvelloSettingsKeys.h"
#include "foundation/TarvelloSettingsRunMode.h"
#include "support/TestEnvironment.h"

#include "ShellTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace tarvello;
using tarvello::testing::TemporaryFolder;
using tarvello::testing::TestEnvironment;

namespace {

namespace Keys = InitialSetupKeys;

using tarvello::testing::FolderFileManager;

class InitialSetupPhaseTest : public ::testing::Test {
protected:
    TestEnvironment env;
    TemporaryFolder temporary;
    FolderFileManager files{temporary.path()};

    void createDatabaseFile() {
        auto folder = temporary.makeFolder("co.morvane.Tarvello");
        std::ofstream(folder + "/Tarvello.sqlite3") << "";
    }
};

TEST_F(InitialSetupPhaseTest, LaunchDecidesAMissingOrUnknownPhaseAndStoresIt) {
    struct Case {
        std::string name;
        platform::PropertyDictionary stored;
        bool databaseFile;
        bool completed;
        std::optional<std::string> storedAfter;
    };
    const Case cases[] = {
        {"empty domain", {}, false, false, "pending"},
        {"stored run mode", {{"TarvelloRunMode", "bar"}}, false, true, "completed"},
        {"only the selection",
         {{"TarvelloInitialSetupSelectedRunModeV1", "bar"}},
         false,
         false,
         "pending"},
        {"internal keys only", {{"QVDiagnosticsPendingReports", "x"}}, false, false, "pending"},
        {"database file", {}, true, true, "completed"},
        {"capital Completed",
         {{"TarvelloInitialSetupPhaseV1", "Completed"}},
         false,
         false,
         "pending"},
        {"stored pending kept",
         {{"TarvelloInitialSetupPhaseV1", "pending"}, {"TarvelloClockEnabled", true}},
         false,
         false,
         "pending"},
        {"stored completed kept",
         {{"TarvelloInitialSetupPhaseV1", "completed"}},
         false,
         true,
         "completed"},
    };
    for (const auto& c : cases) {
        TemporaryFolder support;
        FolderFileManager caseFiles(support.path());
        if (c.databaseFile) {
            auto folder = support.makeFolder("co.morvane.Tarvello");
            std::ofstream(folder + "/Tarvello.sqlite3") << "";
        }
        auto defaults = platform::UserDefaults::makeInMemory(c.stored);
        EXPECT_EQ(resolveInitialSetupPhaseAtLaunch(*defaults, caseFiles), c.completed) << c.name;
        EXPECT_EQ(defaults->string(Keys::phase), c.storedAfter) << c.name;
    }
}

TEST_F(InitialSetupPhaseTest, DemoModeCountsAsCompletedAndWritesNothing) {
    env.process().setArguments({"tarvello", "--tarvello-demo-mode"});
    env.defaults().set(Keys::phase, "pending");
    EXPECT_TRUE(resolveInitialSetupPhaseAtLaunch(env.defaults(), files));
    EXPECT_EQ(env.defaults().string(Keys::phase), "pending");

    env.defaults().removeObject(Keys::phase);
    EXPECT_TRUE(resolveInitialSetupPhaseAtLaunch(env.defaults(), files));
    EXPECT_EQ(env.defaults().object(Keys::phase), std::nullopt);

    env.defaults().set(Keys::selectedRunMode, "bar");
    EXPECT_FALSE(completeInitialSetup(TarvelloRunMode::bar, true));
}

TEST_F(InitialSetupPhaseTest, StoredSelectionReadsExactRawValues) {
    EXPECT_EQ(storedInitialSetupRunMode(), std::nullopt);
    env.defaults().set(Keys::selectedRunMode, "dockLauncher");
    EXPECT_EQ(storedInitialSetupRunMode(), TarvelloRunMode::dockLauncher);
    env.defaults().set(Keys::selectedRunMode, "DockLauncher");
    EXPECT_EQ(storedInitialSetupRunMode(), std::nullopt);
}

TEST_F(InitialSetupPhaseTest, CompletionNeedsTheMatchingSelectionAndTrust) {
    env.defaults().set(Keys::phase, "pending");
    EXPECT_FALSE(completeInitialSetup(TarvelloRunMode::bar, true)); // nothing selected

    env.defaults().set(Keys::selectedRunMode, "dockLauncher");
    EXPECT_FALSE(completeInitialSetup(TarvelloRunMode::dockLauncher, false));
    EXPECT_FALSE(completeInitialSetup(TarvelloRunMode::bar, true));
    EXPECT_EQ(env.defaults().string(Keys::phase), "pending");
    EXPECT_EQ(env.defaults().string(Keys::selectedRunMode), "dockLauncher");
    EXPECT_EQ(env.defaults().object(TarvelloSettingsKeys::runMode), std::nullopt);
    EXPECT_FALSE(isInitialSetupCompleted());

    int changes = 0;
    auto observer = env.notifications().addObserver(
        tarvelloRunModeDidChange, [&](const platform::Notification&) { ++changes; });
    EXPECT_TRUE(completeInitialSetup(TarvelloRunMode::dockLauncher, true));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(env.defaults().string(TarvelloSettingsKeys::runMode), "dockLauncher");
    EXPECT_EQ(env.defaults().object(Keys::selectedRunMode), std::nullopt);
    EXPECT_TRUE(isInitialSetupCompleted());

    // Completed once, never again.
    env.defaults().set(Keys::selectedRunMode, "bar");
    EXPECT_FALSE(completeInitialSetup(TarvelloRunMode::bar, true));
    EXPECT_EQ(env.defaults().string(TarvelloSettingsKeys::runMode), "dockLauncher");
}

TEST_F(InitialSetupPhaseTest, CompletionFailsWhenTheRunModeCannotBeStored) {
    env.defaults().set(Keys::phase, "pending");
    env.defaults().set(Keys::selectedRunMode, "dockLauncher");
    auto readOnly = platform::UserDefaults::makeReadOnly(
        {{std::string(Keys::phase), "pending"},
         {std::string(Keys::selectedRunMode), "dockLauncher"}});
    platform::ScopedServiceOverride<platform::UserDefaults> installed(readOnly);
    EXPECT_FALSE(completeInitialSetup(TarvelloRunMode::dockLauncher, true));
    EXPECT_EQ(readOnly->string(Keys::phase), "pending");
}

} // namespace
