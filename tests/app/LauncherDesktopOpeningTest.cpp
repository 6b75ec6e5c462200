#include "app/LauncherDesktopOpening.h"
#include "platform/desktop/Workspace.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace tarvello;

namespace {

// Desktop entries no file holds: a start of one fails, so an answer without an error means the
// running application was brought forward.
constexpr const char* runningEntry = "/nonexistent/applications/widget.desktop";
constexpr const char* stoppedEntry = "/nonexistent/applications/other.desktop";

class LauncherDesktopOpeningTest : public ::testing::Test {
protected:
    LauncherDesktopOpeningTest() {
        sim->addDisplay(platform::DisplaySetup{
            .id = 1, .bounds = {0, 0, 1440, 900}, .isBuiltIn = true, .spaces = {{.id = 1}}});
        widget = sim->launchApplication({.bundleIdentifier = "org.example.Widget",
                                         .localizedName = "Widget",
                                         .bundlePath = runningEntry,
                                         .hidden = true,
                                         .windows = {{.title = "Widget"}}});
        env.scheduler().runUntilIdle();
    }

    std::optional<std::string> open(const std::string& url) {
        std::optional<std::optional<std::string>> answer;
        opening->openApplication(url, [&](std::optional<std::string> error) { answer = error; });
        env.scheduler().runUntilIdle();
        EXPECT_TRUE(answer) << "no answer for " << url;
        return answer.value_or("no answer");
    }

    tarvello::testing::TestEnvironment env;
    std::shared_ptr<platform::SimulatedDesktop> sim = platform::SimulatedDesktop::make();
    platform::ScopedDesktop installedDesktop{sim};
    std::shared_ptr<LauncherPanelOpening> opening = makeLauncherDesktopOpening(nullptr);
    int widget = 0;
};

TEST_F(LauncherDesktopOpeningTest, ARunningApplicationIsShownAndBroughtForwardNotStartedAgain) {
    EXPECT_EQ(open(runningEntry), std::nullopt);
    auto running = platform::Workspace::current().runningApplication(widget);
    ASSERT_TRUE(running);
    EXPECT_FALSE(running->isHidden());
    EXPECT_TRUE(running->isActive());

    EXPECT_NE(open(stoppedEntry), std::nullopt) << "one that does not run is started";
}

} // namespace
