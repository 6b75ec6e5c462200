#include "runtime/LaunchSwitches.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tarvello;
using tarvello::testing::TestEnvironment;

namespace {

class LaunchSwitchesTest : public ::testing::Test {
protected:
    TestEnvironment env;

    void given(std::map<std::string, std::string> environment, std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "/opt/Tarvello/tarvello");
        env.process().setEnvironment(std::move(environment));
        env.process().setArguments(std::move(arguments));
    }
};

TEST_F(LaunchSwitchesTest, DemoModeFromEnvironmentOrExactArgument) {
    struct Case {
        std::map<std::string, std::string> environment;
        std::vector<std::string> arguments;
        bool expected;
    };
    const Case cases[] = {
        {{{"TARVELLO_DEMO_MODE", "1"}}, {}, true},
        {{{"TARVELLO_DEMO_MODE", "true"}}, {}, false},
        {{{"TARVELLO_DEMO_MODE", "true"}}, {"--tarvello-demo-mode"}, true},
        {{{"TARVELLO_DEMO_MODE", "0"}}, {"--tarvello-demo-mode"}, true},
        {{{"TARVELLO_DEMO_MODE", ""}}, {}, false},
        {{{"TARVELLO_DEMO_MODE", " 1"}}, {}, false},
        {{}, {"--tarvello-demo-mode=1"}, false},
        {{}, {"--TARVELLO-DEMO-MODE"}, false},
        {{}, {}, false},
    };
    for (const auto& c : cases) {
        given(c.environment, c.arguments);
        EXPECT_EQ(isDemoModeEnabled(), c.expected)
            << (c.arguments.empty() ? "" : c.arguments.front());
    }
}

TEST_F(LaunchSwitchesTest, FirstArgumentCountsAndEveryCallSeesTheCurrentProcess) {
    env.process().setArguments({"--tarvello-open-settings-on-launch"});
    EXPECT_TRUE(isLaunchSwitchEnabled(LaunchSwitches::openSettingsOnLaunch));
    env.process().setArguments({"tarvello"});
    EXPECT_FALSE(isLaunchSwitchEnabled(LaunchSwitches::openSettingsOnLaunch));
    env.process().setEnvironmentValue("TARVELLO_OPEN_SETTINGS_ON_LAUNCH", "1");
    EXPECT_TRUE(isLaunchSwitchEnabled(LaunchSwitches::openSettingsOnLaunch));
}

TEST_F(LaunchSwitchesTest, ArgumentOnlySwitchesIgnoreTheEnvironment) {
    given({{"", "1"}}, {});
    EXPECT_FALSE(isLaunchSwitchEnabled(LaunchSwitches::replaceExistingInstance));
    given({}, {"--tarvello-replace-existing-instance"});
    EXPECT_TRUE(isLaunchSwitchEnabled(LaunchSwitches::replaceExistingInstance));
    given({}, {"-NSDocumentRevisionsDebugMode", "YES"});
    EXPECT_TRUE(isLaunchSwitchEnabled(LaunchSwitches::documentRevisionsDebugMode));
}

TEST_F(LaunchSwitchesTest, AutomationDisplayIdentifier) {
    struct Case {
        std::map<std::string, std::string> environment;
        std::vector<std::string> arguments;
        std::optional<std::uint32_t> expected;
    };
    const Case cases[] = {
        {{{"TARVELLO_AUTOMATION_DISPLAY_ID", " 2 "}}, {}, 2},
        {{{"TARVELLO_AUTOMATION_DISPLAY_ID", "\n7\r\n"}}, {}, 7},
        {{{"TARVELLO_AUTOMATION_DISPLAY_ID", "abc"}},
         {"--tarvello-automation-display-id=x", "--tarvello-automation-display-id=2"},
         2},
        {{}, {"--tarvello-automation-display-id="}, std::nullopt},
        {{}, {"--tarvello-automation-display-id=4294967296"}, std::nullopt},
        {{}, {"--tarvello-automation-display-id=4294967295"}, 4294967295u},
        {{}, {"--tarvello-automation-display-id=-1"}, std::nullopt},
        {{}, {"--tarvello-automation-display-id=+5"}, 5},
        {{}, {"--tarvello-automation-display-id=1 2"}, std::nullopt},
        {{}, {"--tarvello-automation-display-id=0x10"}, std::nullopt},
        {{}, {"--tarvello-automation-display-id", "3"}, std::nullopt},
        {{{"TARVELLO_AUTOMATION_DISPLAY_ID", "9"}}, {"--tarvello-automation-display-id=3"}, 9},
        {{}, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        given(c.environment, c.arguments);
        EXPECT_EQ(automationDisplayID(), c.expected)
            << (c.arguments.empty() ? "(no arguments)" : c.arguments.back());
    }
}

TEST_F(LaunchSwitchesTest, DesktopScenarioFromArgumentBeforeEnvironment) {
    struct Case {
        std::map<std::string, std::string> environment;
        std::vector<std::string> arguments;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {{}, {}, std::nullopt},
        {{{"TARVELLO_DESKTOP_SCENARIO", "/tmp/busy.json"}}, {}, "/tmp/busy.json"},
        {{{"TARVELLO_DESKTOP_SCENARIO", ""}}, {}, std::nullopt},
        {{{"TARVELLO_DESKTOP_SCENARIO", "/tmp/a.json"}},
         {"--tarvello-desktop-scenario=/tmp/b.json"},
         "/tmp/b.json"},
        {{},
         {"--tarvello-desktop-scenario=my desk.json", "--tarvello-desktop-scenario=x"},
         "my desk.json"},
        // An empty argument names no file and hides the environment's.
        {{{"TARVELLO_DESKTOP_SCENARIO", "/tmp/a.json"}},
         {"--tarvello-desktop-scenario="},
         std::nullopt},
        {{}, {"--tarvello-desktop-scenario"}, std::nullopt},
    };
    for (const auto& c : cases) {
        given(c.environment, c.arguments);
        EXPECT_EQ(desktopScenarioPath(), c.expected);
    }
}

} // namespace
