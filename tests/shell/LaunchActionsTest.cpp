#include "foundation/TarvelloSettingsKeys.h"
#include "platform/desktop/Displays.h"
#include "shell/AppDelegate.h"

#include "AppDelegateHarness.h"

#include <gtest/gtest.h>

using namespace tarvello;
using tarvello::testing::AppDelegateHarness;

namespace {

struct Case {
    std::string name;
    std::vector<std::string> arguments;
    std::vector<std::string> expected; // "<main>" stands for the main screen's display
    std::map<std::string, std::string> environment{};
    bool stashDisabled = false;
};

std::vector<std::string> actionCalls(const std::vector<std::string>& calls) {
    std::vector<std::string> actions;
    for (const auto& call : calls) {
        for (const char* prefix : {"launcher.present", "detail.", "clock.", "showSettingsWindow",
                                   "selectPreferencesTab"}) {
            if (call.starts_with(prefix)) {
                actions.push_back(call);
            }
        }
    }
    return actions;
}

TEST(LaunchActionsTest, SwitchesOpenTheirPanels0Point8SecondsAfterTheDeferredActions) {
    const std::string demo = "--tarvello-demo-mode";
    std::vector<Case> cases = {
        {"files alone",
         {"--tarvello-open-launcher-files-on-launch"},
         {"launcher.present display=<main> files=1 pinned=0"}},
        {"memory and disk open the disk page only",
         {"--tarvello-open-performance-memory-on-launch",
          "--tarvello-open-performance-disk-on-launch"},
         {"detail.performancePage 4 display=none pinned=0"}},
        {"memory",
         {"--tarvello-open-performance-memory-on-launch"},
         {"detail.performancePage 3 display=none pinned=0"}},
        {"demo Launcher and performance are pinned",
         {demo, "--tarvello-open-launcher-on-launch", "--tarvello-open-performance-on-launch"},
         {"launcher.present display=<main> files=0 pinned=1",
          "detail.present performance display=none pinned=1"}},
        {"demo performance alone is not pinned",
         {demo, "--tarvello-open-performance-on-launch"},
         {"detail.present performance display=none pinned=0"}},
        {"never pinned outside demo",
         {"--tarvello-open-launcher-on-launch", "--tarvello-open-performance-on-launch"},
         {"launcher.present display=<main> files=0 pinned=0",
          "detail.present performance display=none pinned=0"}},
        {"settings, clock and Stash on the automation display, in that order",
         {"--tarvello-open-stash-on-launch", "--tarvello-open-clock-on-launch",
          "--tarvello-open-settings-on-launch"},
         {"showSettingsWindow", "clock.present display=7",
          "detail.present stash display=7 pinned=0"},
         {{"TARVELLO_AUTOMATION_DISPLAY_ID", "7"}}},
        {"a named settings tab opens the window on it",
         {"--tarvello-open-settings-tab=about"},
         {"showSettingsWindow", "selectPreferencesTab about"}},
        {"the tab from the environment, with the plain switch",
         {"--tarvello-open-settings-on-launch"},
         {"showSettingsWindow", "selectPreferencesTab keyboard"},
         {{"TARVELLO_OPEN_SETTINGS_TAB", "keyboard"}}},
        {"a disabled Stash opens nothing", {"--tarvello-open-stash-on-launch"}, {}, {}, true},
        {"a disabled Stash still opens in demo",
         {demo, "--tarvello-open-stash-on-launch"},
         {"detail.present stash display=none pinned=0"},
         {},
         true},
    };
    for (const auto& c : cases) {
        AppDelegateHarness harness;
        harness.completedSetup();
        std::vector<std::string> arguments{"tarvello"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        harness.env.process().setArguments(arguments);
        for (const auto& [name, value] : c.environment) {
            harness.env.process().setEnvironmentValue(name, value);
        }
        if (c.stashDisabled) {
            harness.env.defaults().set(TarvelloSettingsKeys::stashEnabled, false);
        }
        auto screens = platform::Displays::screens();
        std::string main = screens.empty() || !screens.front().displayID
                               ? "none"
                               : std::to_string(*screens.front().displayID);
        std::vector<std::string> expected;
        for (auto call : c.expected) {
            if (auto at = call.find("<main>"); at != std::string::npos) {
                call.replace(at, 6, main);
            }
            expected.push_back(call);
        }

        harness.launch();
        harness.env.scheduler().advance(0.79);
        EXPECT_EQ(actionCalls(harness.shell.recorder->calls), std::vector<std::string>{}) << c.name;
        harness.env.scheduler().advance(0.01);
        EXPECT_EQ(actionCalls(harness.shell.recorder->calls), expected) << c.name;
    }
}

} // namespace
