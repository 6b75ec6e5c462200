#include "app/DemoDesktop.h"
#include "platform/desktop/AXNames.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::testing::TestEnvironment;

namespace {

std::string titleOf(SimulatedDesktop& sim, std::uint32_t number) {
    auto entries = sim.windowServer().copyWindowList(WindowListQuery::singleWindow(number));
    if (!entries || entries->empty() || !entries->front().name) {
        return "";
    }
    return *entries->front().name->get<std::string>();
}

// A built-in display 1 and an external display 2042, mirrored as the program does.
TEST(DemoDesktopTest, EveryDisplayShowsTheDemoSpacesAndWindows) {
    TestEnvironment env;
    DemoDesktop demo;
    auto sim = SimulatedDesktop::make();
    sim->addDisplay(DisplaySetup{.id = 1,
                                 .bounds = {0, 0, 1512, 982},
                                 .visibleBounds = DesktopRect{0, 33, 1512, 949},
                                 .isBuiltIn = true,
                                 .spaces = demo.spacesFor(1)});
    sim->addDisplay(
        DisplaySetup{.id = 2042, .bounds = {1512, 0, 1920, 1080}, .spaces = demo.spacesFor(2042)});
    std::string error;
    ASSERT_TRUE(sim->loadScenario(demo.scenario(sim->windowServer().displays()), &error)) << error;

    EXPECT_EQ(sim->currentSpace(1), 8011u);
    EXPECT_EQ(sim->currentSpace(2042), 8421u);
    EXPECT_EQ(titleOf(*sim, 900021), "Clock");
    EXPECT_EQ(titleOf(*sim, 900023), "All Fonts");
    EXPECT_EQ(titleOf(*sim, 900033), "Schedule");
    EXPECT_EQ(titleOf(*sim, 900841), "Preview");
    EXPECT_EQ(titleOf(*sim, 900851), "Inbox");
    auto spaces = sim->windowServer().copySpacesForWindows(1, 7, {900032, 900853});
    EXPECT_EQ(*spaces, (PropertyArray{PropertyValue(8013), PropertyValue(8423)}));

    // Clock's window on the primary display is focused; the demo processes keep their pids.
    auto front = sim->workspace().frontmostApplication();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->localizedName(), "Clock");
    EXPECT_TRUE(sim->workspace().runningApplication(4103));
    EXPECT_EQ(sim->workspace().runningApplication(4103)->bundleIdentifier(), "com.apple.iCal");
    auto onScreen = sim->windowServer().copyWindowList(WindowListQuery::onScreenExcludingDesktop());
    EXPECT_EQ(onScreen->size(), 6u); // three on the current Space of each display
    EXPECT_EQ(onScreen->front().number, PropertyValue(900021));
}

TEST(DemoDesktopTest, DisplaysWhoseIdentifiersEndAlikeGetSpacesOfTheirOwn) {
    DemoDesktop demo;
    auto first = demo.spacesFor(5);
    auto second = demo.spacesFor(1005);
    EXPECT_EQ(first.front().id, 8051u);
    EXPECT_NE(second.front().id, first.front().id);
    EXPECT_EQ(demo.spacesFor(1005).front().id, second.front().id); // asked again: the same
}

} // namespace
