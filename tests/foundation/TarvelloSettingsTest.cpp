#include "foundation/TarvelloSettings.h"
#include "foundation/SettingsTestSupport.h"
#include "support/RealWaits.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace tarvello;
using tarvello::testing::bytes;
using tarvello::testing::PostCounter;
using tarvello::testing::TestEnvironment;
namespace Keys = TarvelloSettingsKeys;

namespace {

class TarvelloSettingsTest : public ::testing::Test {
protected:
    TestEnvironment env;

    void enableDemoMode() { env.process().setArguments({"tarvello", "--tarvello-demo-mode"}); }
};

TEST_F(TarvelloSettingsTest, AnEmptyDomainReadsEveryDefault) {
    EXPECT_EQ(TarvelloSettings::runMode(), TarvelloRunMode::bar);
    EXPECT_EQ(TarvelloSettings::dockModeIndicatorPlacement(),
              TarvelloDockModeIndicatorPlacement::dockIcon);
    EXPECT_EQ(TarvelloSettings::interfaceStyle(), TarvelloSettings::InterfaceStyle::followSystem);
    EXPECT_TRUE(TarvelloSettings::isPerformanceMonitorEnabled());
    EXPECT_TRUE(TarvelloSettings::isClockEnabled());
    EXPECT_TRUE(TarvelloSettings::isStashEnabled());
    EXPECT_EQ(TarvelloSettings::clockDisplayMode(), TarvelloClockDisplayMode::digital);
    EXPECT_FALSE(TarvelloSettings::isDiagnosticsReportingEnabled());
    EXPECT_FALSE(TarvelloSettings::isHintModeEnabled());
    EXPECT_FALSE(TarvelloSettings::hintModeStaysOpen());
    EXPECT_FALSE(TarvelloSettings::isAutomaticScrollEntryEnabled());
    EXPECT_EQ(TarvelloSettings::badgeTriggerModifierKey(), TarvelloModifierKey::leftOrRightOption);
    EXPECT_EQ(TarvelloSettings::launcherTriggerModifierKey(), TarvelloModifierKey::rightCommand);
    EXPECT_EQ(TarvelloSettings::itemNavigationShortcut(),
              (TarvelloItemNavigationShortcut{{33, "["}, {30, "]"}}));
    EXPECT_EQ(TarvelloSettings::launcherSearchInputSourceIdentifier(), std::nullopt);
    EXPECT_EQ(TarvelloSettings::applicationURL(Keys::launcherTerminalApplicationURL), std::nullopt);
    EXPECT_EQ(TarvelloSettings::applicationURL(Keys::launcherEditorApplicationURL), std::nullopt);
    EXPECT_TRUE(TarvelloSettings::hintModeExcludedApplications().empty());
    EXPECT_TRUE(TarvelloSettings::boolForKey(Keys::launcherExcludesHiddenFiles, true));
    EXPECT_TRUE(env.defaults().keys().empty());
}

TEST_F(TarvelloSettingsTest, RunModeWritesWhenNeededAndPostsOnlyOnAChange) {
    PostCounter posts({tarvelloRunModeDidChange});
    TarvelloSettings::setRunMode(TarvelloRunMode::bar);
    EXPECT_EQ(env.defaults().string(Keys::runMode), "bar");
    EXPECT_EQ(posts.total(), 0);

    posts.onPost = [&](const std::string&) {
        EXPECT_EQ(TarvelloSettings::runMode(), TarvelloRunMode::dockLauncher);
    };
    TarvelloSettings::setRunMode(TarvelloRunMode::dockLauncher);
    EXPECT_EQ(posts.total(), 1);
    TarvelloSettings::setRunMode(TarvelloRunMode::dockLauncher);
    EXPECT_EQ(posts.total(), 1);

    // A stored text that is no raw value already reads as bar, so it stays.
    posts.onPost = nullptr;
    env.defaults().set(Keys::runMode, "Bar");
    TarvelloSettings::setRunMode(TarvelloRunMode::bar);
    EXPECT_EQ(env.defaults().string(Keys::runMode), "Bar");
    EXPECT_EQ(posts.total(), 1);
}

TEST_F(TarvelloSettingsTest, PlacementWritesAndPostsOnlyOnAChange) {
    PostCounter posts({tarvelloDockModeIndicatorPlacementDidChange});
    TarvelloSettings::setDockModeIndicatorPlacement(TarvelloDockModeIndicatorPlacement::dockIcon);
    EXPECT_FALSE(env.defaults().object(Keys::dockModeIndicatorPlacement));
    TarvelloSettings::setDockModeIndicatorPlacement(TarvelloDockModeIndicatorPlacement::menuBar);
    TarvelloSettings::setDockModeIndicatorPlacement(TarvelloDockModeIndicatorPlacement::menuBar);
    EXPECT_EQ(env.defaults().string(Keys::dockModeIndicatorPlacement), "menuBar");
    EXPECT_EQ(posts.total(), 1);
}

TEST_F(TarvelloSettingsTest, ChangePostingSwitchesAlwaysWriteAndPostAfterTheWrite) {
    PostCounter posts(
        {tarvelloStashEnabledDidChange, tarvelloAutomaticScrollEntryEnabledDidChange});
    TarvelloSettings::setStashEnabled(true);
    TarvelloSettings::setAutomaticScrollEntryEnabled(false);
    EXPECT_EQ(env.defaults().object(Keys::stashEnabled), platform::PropertyValue(true));
    EXPECT_EQ(env.defaults().object(Keys::automaticScrollEntryEnabled),
              platform::PropertyValue(false));
    EXPECT_EQ(posts.total(), 0);

    posts.onPost = [&](const std::string& name) {
        if (name == tarvelloStashEnabledDidChange) {
            EXPECT_FALSE(TarvelloSettings::isStashEnabled());
        } else {
            EXPECT_TRUE(TarvelloSettings::isAutomaticScrollEntryEnabled());
        }
    };
    TarvelloSettings::setStashEnabled(false);
    TarvelloSettings::setAutomaticScrollEntryEnabled(true);
    EXPECT_EQ(posts.count(tarvelloStashEnabledDidChange), 1);
    EXPECT_EQ(posts.count(tarvelloAutomaticScrollEntryEnabledDidChange), 1);
}

TEST_F(TarvelloSettingsTest, DemoModeForcesTheBarItemsAndIgnoresTheirSetters) {
    env.defaults().set(Keys::stashEnabled, false);
    env.defaults().set(Keys::clockEnabled, false);
    env.defaults().set(Keys::performanceMonitorEnabled, false);
    env.defaults().set(Keys::clockDisplayMode, "analog");
    enableDemoMode();
    PostCounter posts({tarvelloStashEnabledDidChange});

    EXPECT_TRUE(TarvelloSettings::isStashEnabled());
    EXPECT_TRUE(TarvelloSettings::isClockEnabled());
    EXPECT_TRUE(TarvelloSettings::isPerformanceMonitorEnabled());
    EXPECT_EQ(TarvelloSettings::clockDisplayMode(), TarvelloClockDisplayMode::digital);
    TarvelloSettings::setStashEnabled(true);
    TarvelloSettings::setClockDisplayMode(TarvelloClockDisplayMode::digital);
    EXPECT_EQ(env.defaults().object(Keys::stashEnabled), platform::PropertyValue(false));
    EXPECT_EQ(env.defaults().string(Keys::clockDisplayMode), "analog");
    EXPECT_EQ(posts.total(), 0);

    env.process().setArguments({"tarvello"}); // read afresh on every access
    EXPECT_FALSE(TarvelloSettings::isStashEnabled());
    EXPECT_EQ(TarvelloSettings::clockDisplayMode(), TarvelloClockDisplayMode::analog);
}

TEST_F(TarvelloSettingsTest, BooleanKeysUseTheDomainsReadingOfAnyStoredValue) {
    const std::pair<platform::PropertyValue, bool> cases[] = {
        {"NO", false},  {"no thanks", false}, {"0", false},   {"YES", true},
        {"true", true}, {"2", true},          {0, false},     {2, true},
        {0.0, false},   {bytes("1"), false},  {false, false},
    };
    for (const auto& [stored, expected] : cases) {
        env.defaults().set(Keys::clockEnabled, stored);
        EXPECT_EQ(TarvelloSettings::isClockEnabled(), expected);
    }
    env.defaults().removeObject(Keys::clockEnabled);
    EXPECT_TRUE(TarvelloSettings::isClockEnabled());
}

TEST_F(TarvelloSettingsTest, TriggerKeysFallBackWhenTheTextIsUnknown) {
    env.defaults().set(Keys::launcherTriggerModifierKey, "rightcommand");
    env.defaults().set(Keys::badgeTriggerModifierKey, 3);
    EXPECT_EQ(TarvelloSettings::launcherTriggerModifierKey(), TarvelloModifierKey::rightCommand);
    EXPECT_EQ(TarvelloSettings::badgeTriggerModifierKey(), TarvelloModifierKey::leftOrRightOption);
    // The reader does not judge the choice: the settings window and the import do.
    env.defaults().set(Keys::badgeTriggerModifierKey, "leftShift");
    EXPECT_EQ(TarvelloSettings::badgeTriggerModifierKey(), TarvelloModifierKey::leftShift);
}

TEST_F(TarvelloSettingsTest, ItemNavigationNeedsBothCodesAndNamesMissingNames) {
    const auto defaults = TarvelloItemNavigationShortcut::makeDefault();
    env.defaults().set(Keys::itemNavigationLeftKeyCode, 12);
    EXPECT_EQ(TarvelloSettings::itemNavigationShortcut(), defaults);

    env.defaults().set(Keys::itemNavigationRightKeyCode, 14.0);
    EXPECT_EQ(TarvelloSettings::itemNavigationShortcut(),
              (TarvelloItemNavigationShortcut{{12, "Key 12"}, {14, "Key 14"}}));

    for (const platform::PropertyValue& code :
         {platform::PropertyValue(70000), platform::PropertyValue(-1),
          platform::PropertyValue(12.5), platform::PropertyValue("12")}) {
        env.defaults().set(Keys::itemNavigationRightKeyCode, code);
        EXPECT_EQ(TarvelloSettings::itemNavigationShortcut(), defaults);
    }

    TarvelloItemNavigationShortcut chosen{{0, "A"}, {65535, ""}};
    TarvelloSettings::setItemNavigationShortcut(chosen);
    EXPECT_EQ(TarvelloSettings::itemNavigationShortcut(), chosen);
    EXPECT_EQ(env.defaults().object(Keys::itemNavigationRightKeyCode),
              platform::PropertyValue(65535));
}

TEST_F(TarvelloSettingsTest, SearchInputSourceIsStoredTrimmedAndBlankRemovesIt) {
    TarvelloSettings::setLauncherSearchInputSourceIdentifier("  com.example.keylayout.ABC \n");
    EXPECT_EQ(env.defaults().string(Keys::launcherSearchInputSourceIdentifier),
              "com.example.keylayout.ABC");
    TarvelloSettings::setLauncherSearchInputSourceIdentifier(" \t ");
    EXPECT_FALSE(env.defaults().object(Keys::launcherSearchInputSourceIdentifier));
    TarvelloSettings::setLauncherSearchInputSourceIdentifier("x");
    TarvelloSettings::setLauncherSearchInputSourceIdentifier(std::nullopt);
    EXPECT_EQ(TarvelloSettings::launcherSearchInputSourceIdentifier(), std::nullopt);
}

TEST_F(TarvelloSettingsTest, ReadersAreSafeBesideAWriterOnAnotherThread) {
    std::atomic<bool> done{false};
    tarvello::testing::RealThreads readers;
    std::atomic<int> reads{0};
    for (int reader = 0; reader < 3; ++reader) {
        readers.start([&] {
            while (!done) {
                TarvelloSettings::badgeTriggerModifierKey();
                TarvelloSettings::itemNavigationShortcut();
                TarvelloSettings::isHintModeExcluded(std::string("com.example.App"), std::nullopt);
                ++reads;
            }
        });
    }
    for (int round = 0; round < 200; ++round) {
        TarvelloSettings::setItemNavigationShortcut(
            {{static_cast<std::uint16_t>(round), "L"}, {30, "]"}});
        TarvelloSettings::setHintModeExcludedApplications(
            {{"com.example.App", "/Applications/App.app", "App"}});
    }
    tarvello::testing::eventually([&] { return reads >= 100; }, "a hundred reads");
    done = true;
    readers.joinAll("readers");
    EXPECT_EQ(TarvelloSettings::itemNavigationShortcut().left.keyCode, 199);
}

} // namespace
