#include "foundation/SettingsTestSupport.h"
#include "foundation/TarvelloSettings.h"
#include "foundation/TarvelloSettingsPerformanceBar.h"
#include "foundation/TarvelloSettingsSnapshot.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace tarvello;
using nlohmann::json;
using tarvello::testing::bytes;
using tarvello::testing::fixtureData;
using tarvello::testing::PostCounter;
using tarvello::testing::TemporaryFolder;
using tarvello::testing::TestEnvironment;
namespace Keys = TarvelloSettingsKeys;

namespace {

class SettingsSnapshotTest : public ::testing::Test {
protected:
    TestEnvironment env;

    void enableDemoMode() { env.process().setArguments({"tarvello", "--tarvello-demo-mode"}); }

    static PerformanceBarConfiguration oneColumn() {
        auto configuration = PerformanceBarConfiguration::makeDefault();
        configuration.layout = PerformanceBarLayout::oneColumn;
        return configuration;
    }

    // Every field differs from the empty-domain export.
    static TarvelloUserSettingsSnapshot changedSnapshot() {
        auto snapshot = TarvelloSettings::makeUserSettingsSnapshot();
        snapshot.badgeTriggerModifierKey = "rightOption";
        snapshot.launcherTriggerModifierKey = "leftControl";
        snapshot.itemNavigationShortcut = {{12, "Q"}, {14, "E"}};
        snapshot.runMode = TarvelloRunMode::dockLauncher;
        snapshot.dockModeIndicatorPlacement = TarvelloDockModeIndicatorPlacement::menuBar;
        snapshot.isAutomaticScrollEntryEnabled = true;
        snapshot.interfaceStyle = "dark";
        snapshot.isPerformanceMonitorEnabled = false;
        snapshot.performanceBarConfiguration = oneColumn();
        snapshot.isClockEnabled = false;
        snapshot.clockDisplayMode = "analog";
        snapshot.isStashEnabled = false;
        snapshot.isDiagnosticsReportingEnabled = true;
        snapshot.isHintModeEnabled = true;
        snapshot.hintModeExcludedApplications = {{"x", "/A.app", "A"}, {"x", "/B.app", "B"}};
        return snapshot;
    }
};

TEST_F(SettingsSnapshotTest, AnEmptyDomainExportsTheDefaults) {
    auto snapshot = TarvelloSettings::makeUserSettingsSnapshot();
    EXPECT_EQ(snapshot.badgeTriggerModifierKey, "leftOrRightOption");
    EXPECT_EQ(snapshot.launcherTriggerModifierKey, "rightCommand");
    EXPECT_EQ(snapshot.itemNavigationShortcut, TarvelloItemNavigationShortcut::makeDefault());
    EXPECT_EQ(snapshot.runMode, TarvelloRunMode::bar);
    EXPECT_EQ(snapshot.dockModeIndicatorPlacement, TarvelloDockModeIndicatorPlacement::dockIcon);
    EXPECT_FALSE(snapshot.isAutomaticScrollEntryEnabled);
    EXPECT_EQ(snapshot.interfaceStyle, "followSystem");
    EXPECT_TRUE(snapshot.isPerformanceMonitorEnabled);
    EXPECT_EQ(snapshot.performanceBarConfiguration, PerformanceBarConfiguration::makeDefault());
    EXPECT_TRUE(snapshot.isClockEnabled);
    EXPECT_EQ(snapshot.clockDisplayMode, "digital");
    EXPECT_TRUE(snapshot.isStashEnabled);
    EXPECT_FALSE(snapshot.isDiagnosticsReportingEnabled);
    EXPECT_EQ(snapshot.launcherTerminalApplicationPath, std::nullopt);
    EXPECT_EQ(snapshot.launcherEditorApplicationPath, std::nullopt);
    EXPECT_FALSE(snapshot.isHintModeEnabled);
    EXPECT_TRUE(snapshot.hintModeExcludedApplications.empty());
    EXPECT_TRUE(env.defaults().keys().empty());
}

TEST_F(SettingsSnapshotTest, ImportThenExportGivesTheSameSettings) {
    TemporaryFolder folder;
    auto snapshot = changedSnapshot();
    snapshot.launcherTerminalApplicationPath = folder.makeFolder("Term.app");
    snapshot.launcherEditorApplicationPath = folder.path() + "/Missing.app";
    TarvelloSettings::applyUserSettingsSnapshot(snapshot);

    auto expected = snapshot;
    expected.hintModeExcludedApplications.pop_back(); // the duplicate identifier
    expected.launcherEditorApplicationPath.reset();   // stored, but it does not exist
    EXPECT_EQ(TarvelloSettings::makeUserSettingsSnapshot(), expected);
    EXPECT_EQ(env.defaults().string(Keys::launcherEditorApplicationURL),
              folder.path() + "/Missing.app");
}

// The settings window's narrower choices are not asked: a pair the program runs with imports.
TEST_F(SettingsSnapshotTest, TriggerKeysTravelOnlyAsADisjointPair) {
    struct Case {
        const char* badge;
        const char* launcher;
        bool written;
    };
    const Case cases[] = {
        {"leftOption", "leftOrRightOption", false}, // overlap on 58
        {"rightCommand", "leftOption", true},       // each from the other's family
        {"leftOrRightShift", "rightControl", true},
        {"none", "none", true},
        {"rightOption", "RightCommand", false}, // does not parse
        {"leftOrRightOption", "leftOrRightShift", true},
    };
    for (const auto& c : cases) {
        env.defaults().set(Keys::badgeTriggerModifierKey, "before");
        env.defaults().set(Keys::launcherTriggerModifierKey, "before");
        auto snapshot = TarvelloSettings::makeUserSettingsSnapshot();
        snapshot.badgeTriggerModifierKey = c.badge;
        snapshot.launcherTriggerModifierKey = c.launcher;
        TarvelloSettings::applyUserSettingsSnapshot(snapshot);
        EXPECT_EQ(env.defaults().string(Keys::badgeTriggerModifierKey),
                  c.written ? c.badge : "before")
            << c.badge << " " << c.launcher;
        EXPECT_EQ(env.defaults().string(Keys::launcherTriggerModifierKey),
                  c.written ? c.launcher : "before")
            << c.badge << " " << c.launcher;
    }
}

TEST_F(SettingsSnapshotTest, AnArchiveWithACommandBadgeTriggerImportsItWithTheRest) {
    auto snapshot = TarvelloUserSettingsSnapshot::fromJSON(
        json::parse(fixtureData("settings-command-badge-trigger.json")));
    ASSERT_TRUE(snapshot);
    EXPECT_TRUE(TarvelloSettings::applyUserSettingsSnapshot(*snapshot).empty());
    EXPECT_EQ(env.defaults().string(Keys::badgeTriggerModifierKey), "rightCommand");
    EXPECT_EQ(env.defaults().string(Keys::launcherTriggerModifierKey), "leftOption");
    // The rest of the archive is applied.
    EXPECT_EQ(TarvelloSettings::runMode(), TarvelloRunMode::dockLauncher);
    EXPECT_EQ(TarvelloSettings::itemNavigationShortcut().left.displayName, "Q");
}

TEST_F(SettingsSnapshotTest, UnknownStylesLeaveTheStoredOnes) {
    env.defaults().set(Keys::interfaceStyle, "light");
    env.defaults().set(Keys::clockDisplayMode, "analog");
    auto snapshot = TarvelloSettings::makeUserSettingsSnapshot();
    snapshot.interfaceStyle = "Dark";
    snapshot.clockDisplayMode = "binary";
    TarvelloSettings::applyUserSettingsSnapshot(snapshot);
    EXPECT_EQ(env.defaults().string(Keys::interfaceStyle), "light");
    EXPECT_EQ(env.defaults().string(Keys::clockDisplayMode), "analog");
}

TEST_F(SettingsSnapshotTest, TheRunModeChangeIsPostedOnceAfterEverythingElse) {
    int reportingApplied = 0;
    TarvelloSettings::setReportingPreferenceApplier([&] {
        ++reportingApplied;
        EXPECT_TRUE(TarvelloSettings::isDiagnosticsReportingEnabled());
    });
    auto snapshot = changedSnapshot();
    PostCounter posts({tarvelloRunModeDidChange, tarvelloStashEnabledDidChange,
                       tarvelloAutomaticScrollEntryEnabledDidChange,
                       tarvelloHintModeExcludedApplicationsDidChange,
                       tarvelloDockModeIndicatorPlacementDidChange});
    std::vector<std::string> order;
    posts.onPost = [&](const std::string& name) {
        order.push_back(name);
        if (name == tarvelloRunModeDidChange) {
            auto settings = TarvelloSettings::makeUserSettingsSnapshot();
            settings.runMode = snapshot.runMode;
            auto expected = snapshot;
            expected.hintModeExcludedApplications.pop_back();
            EXPECT_EQ(settings, expected);
        }
    };
    TarvelloSettings::applyUserSettingsSnapshot(snapshot);
    TarvelloSettings::setReportingPreferenceApplier(nullptr);

    EXPECT_EQ(order, (std::vector<std::string>{tarvelloAutomaticScrollEntryEnabledDidChange,
                                               tarvelloStashEnabledDidChange,
                                               tarvelloHintModeExcludedApplicationsDidChange,
                                               tarvelloDockModeIndicatorPlacementDidChange,
                                               tarvelloRunModeDidChange}));
    EXPECT_EQ(reportingApplied, 1);
}

TEST_F(SettingsSnapshotTest, DemoModeImportLeavesTheForcedSettingsAlone) {
    enableDemoMode();
    TarvelloSettings::applyUserSettingsSnapshot(changedSnapshot());
    for (auto key :
         {Keys::performanceMonitorEnabled, Keys::clockEnabled, Keys::stashEnabled,
          Keys::performanceBarConfiguration, Keys::clockDisplayMode, Keys::interfaceStyle}) {
        EXPECT_FALSE(env.defaults().object(key)) << key;
    }
    for (auto key :
         {Keys::badgeTriggerModifierKey, Keys::launcherTriggerModifierKey,
          Keys::itemNavigationLeftKeyCode, Keys::automaticScrollEntryEnabled,
          Keys::diagnosticsReportingEnabled, Keys::hintModeEnabled,
          Keys::hintModeExcludedApplications, Keys::dockModeIndicatorPlacement, Keys::runMode}) {
        EXPECT_TRUE(env.defaults().object(key)) << key;
    }
}

TEST_F(SettingsSnapshotTest, BarConfigurationIsTheDefaultUnlessAValidOneIsStored) {
    EXPECT_EQ(TarvelloSettings::performanceBarConfiguration(),
              PerformanceBarConfiguration::makeDefault());
    TarvelloSettings::setPerformanceBarConfiguration(oneColumn());
    EXPECT_EQ(TarvelloSettings::performanceBarConfiguration(), oneColumn());

    enableDemoMode();
    EXPECT_EQ(TarvelloSettings::performanceBarConfiguration(),
              PerformanceBarConfiguration::makeDefault());
    TarvelloSettings::setPerformanceBarConfiguration(PerformanceBarConfiguration::makeDefault());
    env.process().setArguments({"tarvello"});
    EXPECT_EQ(TarvelloSettings::performanceBarConfiguration(), oneColumn());

    for (const auto& stored : {platform::PropertyValue(bytes("{")),
                               platform::PropertyValue(R"({"layout":"one_column"})")}) {
        env.defaults().set(Keys::performanceBarConfiguration, stored);
        EXPECT_EQ(TarvelloSettings::performanceBarConfiguration(),
                  PerformanceBarConfiguration::makeDefault());
    }
}

TEST_F(SettingsSnapshotTest, JSONFormUsesTheArchiveKeysAndLeavesOutAbsentPaths) {
    auto snapshot = changedSnapshot();
    snapshot.launcherEditorApplicationPath = "/Applications/Editor.app";
    auto encoded = snapshot.toJSON();
    EXPECT_TRUE(encoded.contains("isAutomaticVimiumEnabled"));
    EXPECT_FALSE(encoded.contains("isAutomaticScrollEntryEnabled"));
    EXPECT_FALSE(encoded.contains("launcherTerminalApplicationPath"));
    EXPECT_EQ(encoded["runMode"], "dockLauncher");
    EXPECT_EQ(encoded["itemNavigationShortcut"]["left"],
              json({{"keyCode", 12}, {"displayName", "Q"}}));
    EXPECT_EQ(TarvelloUserSettingsSnapshot::fromJSON(json::parse(encoded.dump())), snapshot);
    EXPECT_EQ(std::hash<TarvelloUserSettingsSnapshot>{}(snapshot),
              std::hash<TarvelloUserSettingsSnapshot>{}(
                  *TarvelloUserSettingsSnapshot::fromJSON(encoded)));
}

TEST_F(SettingsSnapshotTest, DecodingFillsOptionalFieldsAndNamesWhatIsWrong) {
    auto minimal = json::parse(fixtureData("settings-command-badge-trigger.json"));
    minimal.erase("runMode");
    auto decoded = TarvelloUserSettingsSnapshot::fromJSON(minimal);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->runMode, TarvelloRunMode::bar);
    EXPECT_EQ(decoded->clockDisplayMode, "digital");
    EXPECT_EQ(decoded->performanceBarConfiguration, PerformanceBarConfiguration::makeDefault());
    EXPECT_FALSE(decoded->isDiagnosticsReportingEnabled);
    EXPECT_TRUE(decoded->hintModeExcludedApplications.empty());

    struct Case {
        const char* key;
        json value;
        std::optional<std::string> error;
    };
    const Case cases[] = {
        {"interfaceStyle", nullptr, "\"interfaceStyle\" is missing"},
        {"isStashEnabled", 1, "\"isStashEnabled\" is not a boolean"},
        {"isClockEnabled", nullptr, "\"isClockEnabled\" is missing"},
        {"itemNavigationShortcut",
         json::parse(
             R"({"left":{"keyCode":70000,"displayName":"x"},"right":{"keyCode":1,"displayName":"y"}})"),
         "\"itemNavigationShortcut\" is not a pair of recorded keys"},
        {"hintModeExcludedApplications", json::parse(R"([{"bundlePath":"/A.app"}])"),
         "\"hintModeExcludedApplications\" holds an entry without a path or name"},
        {"performanceBarConfiguration", "two_columns",
         "\"performanceBarConfiguration\" is not a bar configuration"},
        {"launcherEditorApplicationPath", 5, "\"launcherEditorApplicationPath\" is not text"},
        {"dockModeIndicatorPlacement", 5, std::nullopt},
        {"runMode", "Bar", std::nullopt},
    };
    for (const auto& c : cases) {
        auto changed = minimal;
        changed[c.key] = c.value;
        std::string error;
        auto result = TarvelloUserSettingsSnapshot::fromJSON(changed, &error);
        EXPECT_EQ(result.has_value(), !c.error) << c.key;
        if (c.error) {
            EXPECT_EQ(error, *c.error);
        }
    }
}

} // namespace
