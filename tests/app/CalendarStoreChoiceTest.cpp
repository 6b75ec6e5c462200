#include "app/CalendarStoreChoice.h"
#include "platform/desktop/CalendarStore.h"
#include "platform/sim/SimulatedCalendarStore.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>

using namespace tarvello;

namespace {

using Kind = CalendarStoreChoice::Kind;

TEST(CalendarStoreChoiceTest, DemoAndScenarioRunsKeepTheSimulatedStoreAndALaunchMayChoose) {
    struct Case {
        const char* run;
        CalendarStoreChoiceInputs inputs;
        Kind kind;
        const char* reasonHolds;
    };
    const Case cases[] = {
        {"normal run", {}, Kind::desktop, "desktop's calendar service"},
        {"demo mode", {true, false, true, "desktop"}, Kind::simulated, "demo"},
        {"scenario run", {false, true, true, "desktop"}, Kind::simulated, "scenario"},
        {"asked for the simulated store",
         {false, false, true, "simulated"},
         Kind::simulated,
         "launch asks"},
        {"no session bus", {false, false, false, std::nullopt}, Kind::simulated, "no session bus"},
        {"asked for the desktop's without a bus",
         {false, false, false, "desktop"},
         Kind::desktop,
         "desktop's"},
        {"an unknown name", {false, false, true, "paper"}, Kind::desktop, "desktop's"},
    };
    for (const auto& each : cases) {
        auto choice = chooseCalendarStore(each.inputs);
        EXPECT_EQ(choice.kind, each.kind) << each.run;
        EXPECT_NE(choice.reason.find(each.reasonHolds), std::string::npos)
            << each.run << ": " << choice.reason;
    }
}

// Without a session bus the desktop's store cannot answer: the simulated one stands in, at once.
TEST(CalendarStoreChoiceTest, AServiceThatDoesNotAnswerLeavesTheSimulatedStore) {
    tarvello::testing::TestEnvironment env;
    platform::ScopedCalendarStore installed{nullptr};
    installProgramCalendarStore({false, false, true, "desktop"}, std::nullopt);
    auto* simulated =
        dynamic_cast<platform::SimulatedCalendarStore*>(&platform::CalendarStore::current());
    ASSERT_TRUE(simulated);
    EXPECT_EQ(simulated->calendars(platform::CalendarEntityType::event).size(), 1u);
    EXPECT_TRUE(
        env.log().contains("[CalendarStore] the desktop's calendar service does not answer"));
}

} // namespace
