#include "platform/sim/SimulatedDesktop.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tarvello::platform;
using tarvello::testing::TestEnvironment;

namespace {

TEST(SimulatedSheetTest, ASheetsParentIsItsWindow) {
    TestEnvironment env;
    std::string error;
    auto scenario = Scenario::parse(R"({
      "displays": [{"id": 1, "bounds": [0, 0, 1440, 900]}],
      "applications": [{"pid": 501, "windows": [
        {"number": 11, "title": "document"},
        {"number": 12, "subrole": "AXSheet", "parentWindow": 11}]}]})",
                                    error);
    ASSERT_TRUE(scenario) << error;
    auto sim = SimulatedDesktop::fromScenario(*scenario, &error);
    ScopedDesktop installed(sim);
    auto& accessibility = Accessibility::current();
    auto parent = accessibility.copyAttributeValue(sim->windowElement(12), "AXParent").element();
    ASSERT_TRUE(parent);
    EXPECT_EQ(accessibility.windowNumber(*parent).windowNumber, 11u);
    EXPECT_EQ(accessibility.copyAttributeValue(sim->windowElement(11), "AXParent").element(),
              sim->applicationElement(501));
    // Once the document closes, the sheet's parent is its application.
    sim->closeWindow(11);
    EXPECT_EQ(accessibility.copyAttributeValue(sim->windowElement(12), "AXParent").element(),
              sim->applicationElement(501));

    EXPECT_FALSE(Scenario::parse(R"({"applications": [{"windows": [
        {"number": 12, "parentWindow": 99}]}]})",
                                 error));
    EXPECT_EQ(error, "applications[0].windows[0].parentWindow: window 99 is not one of its windows");
}

} // namespace
