#include "foundation/ApplicationBundleFilter.h"
#include "platform/desktop/OwnWindowRegistry.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tarvello;

namespace {

// The filter as the running-application set calls it, on path text only.
ApplicationBundleFilterOptions observing() {
    return {.allowsAgent = true,
            .allowsCoreServicesUserApplication = true,
            .allowsCurrentApplication = false,
            .resolvesSymlinks = false};
}

TEST(ApplicationBundleFilterTest, Rules) {
    tarvello::testing::TestEnvironment env;
    platform::ScopedDesktop desktop(platform::SimulatedDesktop::make());
    auto catalog = observing();
    catalog.allowsCoreServicesUserApplication = false;
    auto agent = observing();
    agent.isAgent = true;
    auto strictAgent = agent;
    strictAgent.allowsAgent = false;
    auto backgroundOnly = observing();
    backgroundOnly.isBackgroundOnly = true;
    auto current = observing();
    current.allowsCurrentApplication = true;

    struct Case {
        const char* path;
        std::optional<std::string> identifier;
        ApplicationBundleFilterOptions options;
        bool allowed;
    } cases[] = {
        {"/Applications/Editor.app", "co.example.editor", observing(), true},
        {"/Applications/Host.app/Contents/Library/LoginItems/Helper.app", "co.example.helper",
         observing(), false},
        {"/Applications/Studio.app/Contents/Developer/Applications/Simulator.app",
         "co.example.simulator", observing(), true},
        {"/Applications/Studio.app/Contents/Applications/Viewer.app", "co.example.viewer",
         observing(), true},
        {"/Applications/Host.APP/contents/Helper.app", "co.example.helper", observing(), false},
        {"/Applications/Studio.APP/contents/developer/applications/Simulator.app",
         "co.example.simulator", observing(), true},
        {"/Applications/Kit.FrameWork/Tool.app", "co.example.tool", observing(), false},
        {"/Library/Tools/Tool.app", "co.example.tool", observing(), false},
        {"/System/Library/Tools/Tool.app", "co.example.tool", observing(), false},
        {"/home/tester/library/Tool.app", "co.example.tool", observing(), false},
        {"/home/tester/Library/Application Support/Steam/Steam Helper.app",
         "com.valvesoftware.steam.helper", observing(), true},
        {"/home/tester/Library/Application Support/Steam/Steam Helper.app", std::nullopt,
         observing(), false},
        {"/System/Library/CoreServices/Finder.app", "com.apple.finder", observing(), true},
        {"/System/Library/CoreServices/Dock.app", "co.example.dock", observing(), false},
        {"/System/Library/CoreServices/Applications/Archive Utility.app", "co.example.archive",
         observing(), true},
        {"/System/Library/CoreServices/Applications/Archive Utility.app", "co.example.archive",
         catalog, false},
        {"/System/Library/CoreServices/Applications/Inner/Tool.app", "co.example.tool", observing(),
         false},
        {"/Applications/Tool.APP", "co.example.tool", observing(), false},
        {"/Applications/Tool", "co.example.tool", observing(), false},
        {"/Applications/Kit.framework/Versions/A/Tool.app", "co.example.tool", observing(), false},
        {"/Applications/Notes.app", "com.apple.notificationcenterui", observing(), false},
        {"/Applications/Login.app", "com.apple.loginwindow", observing(), false},
        {"/Applications/Dock.app", "com.apple.dock", observing(), false},
        {"/System/Library/CoreServices/Applications/Dock.app", "com.apple.dock", observing(), true},
        {"/Applications/Menu.app", "co.example.menu", agent, true},
        {"/Applications/Menu.app", "co.example.menu", strictAgent, false},
        {"/Applications/Daemon.app", "co.example.daemon", backgroundOnly, false},
        {"/Applications/Tarvello.app", "co.morvane.Tarvello", observing(), false},
        {"/Applications/Tarvello.app", "co.morvane.Tarvello", current, true},
        {"/Applications/Library/../Editor.app", "co.example.editor", observing(), true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::string(test.path) + " " + test.identifier.value_or("(none)"));
        EXPECT_EQ(isApplicationBundleAllowed(test.path, test.identifier, test.options),
                  test.allowed);
    }
}

TEST(ApplicationBundleFilterTest, TwoMissingIdentifiersAreNotTheSameApplication) {
    tarvello::testing::TestEnvironment env;
    platform::ScopedDesktop desktop(platform::SimulatedDesktop::make());
    auto& registry = platform::OwnWindowRegistry::shared();
    const auto identifier = registry.mainBundleIdentifier();
    registry.setMainBundleIdentifier(std::nullopt);
    EXPECT_TRUE(isApplicationBundleAllowed("/Applications/Plain.app", std::nullopt, observing()));
    registry.setMainBundleIdentifier(identifier);
}

} // namespace
