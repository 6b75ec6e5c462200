#include "app/CalendarStoreChoice.h"
#include "app/FallbackCalendarStore.h"
#include "platform/core/NotificationCenter.h"
#include "platform/desktop/CalendarStore.h"
#include "platform/sim/SimulatedCalendarStore.h"
#include "support/RealWaits.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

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

// Points the session bus at nothing for a scope, so that no desktop service can answer.
class ScopedNoSessionBus {
public:
    ScopedNoSessionBus() {
        if (const char* bus = std::getenv(name)) {
            previous_ = bus;
        }
        ::setenv(name, "unix:path=/nonexistent/tarvello-test-bus", 1);
    }
    ~ScopedNoSessionBus() {
        if (previous_) {
            ::setenv(name, previous_->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }

private:
    static constexpr const char* name = "DBUS_SESSION_BUS_ADDRESS";
    std::optional<std::string> previous_;
};

// Without a session bus the desktop's store cannot connect: the launch does not wait for it, and
// the simulated store stands in once it has said so.
TEST(CalendarStoreChoiceTest, AServiceThatDoesNotAnswerLeavesTheSimulatedStore) {
    tarvello::testing::TestEnvironment env;
    ScopedNoSessionBus noBus;
    platform::ScopedCalendarStore installed{nullptr};
    installProgramCalendarStore({false, false, true, "desktop"}, std::nullopt);
    auto* program = dynamic_cast<FallbackCalendarStore*>(&platform::CalendarStore::current());
    ASSERT_TRUE(program);
    // Nothing connects before the first call.
    EXPECT_FALSE(env.log().contains("[DesktopCalendarStore]"));
    EXPECT_EQ(program->authorizationStatus(platform::CalendarEntityType::event),
              platform::CalendarAuthorizationStatus::notDetermined);
    tarvello::testing::eventually(
        [&] {
            env.scheduler().runUntilIdle();
            return program->isStandingIn();
        },
        "the simulated store standing in");
    auto calendars = program->calendars(platform::CalendarEntityType::event);
    ASSERT_EQ(calendars.size(), 1u);
    EXPECT_EQ(calendars[0].title, "Calendar");
    EXPECT_TRUE(
        env.log().contains("[CalendarStore] the desktop's calendar service does not answer"));
    // The store's module loaded into this program and tried the bus itself.
    EXPECT_TRUE(env.log().contains("[DesktopCalendarStore] no session bus"));
}

// The store that connects answers until it gives up; then the stand-in, once, and readers are
// told. A second "could not connect" must not replace the stand-in and lose what was made there.
TEST(CalendarStoreChoiceTest, TheStandInTakesOverOnceWhenTheConnectionFails) {
    tarvello::testing::TestEnvironment env;
    FallbackCalendarStore::ConnectedHandler connected;
    platform::CalendarStoreSetup team;
    team.eventsStatus = platform::CalendarAuthorizationStatus::fullAccess;
    team.calendars.push_back({platform::CalendarEntityType::event, {"team", "Team", true}, true});
    auto store = FallbackCalendarStore::make(
        [&](FallbackCalendarStore::ConnectedHandler handler) {
            connected = std::move(handler);
            return platform::SimulatedCalendarStore::make(team);
        },
        [] {
            auto standIn =
                platform::SimulatedCalendarStore::make(platform::CalendarStoreSetup::program());
            standIn->setAuthorizationStatus(platform::CalendarEntityType::event,
                                            platform::CalendarAuthorizationStatus::fullAccess);
            return standIn;
        });
    int changes = 0;
    auto observer =
        env.notifications().addObserver(platform::CalendarStore::changedNotification,
                                        [&](const platform::Notification&) { ++changes; });
    auto titles = [&] {
        std::vector<std::string> result;
        for (const auto& calendar : store->calendars(platform::CalendarEntityType::event)) {
            result.push_back(calendar.title);
        }
        return result;
    };
    EXPECT_FALSE(connected) << "connected before the first call";
    EXPECT_EQ(titles(), std::vector<std::string>{"Team"});
    ASSERT_TRUE(connected);

    connected(true);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(titles(), std::vector<std::string>{"Team"});
    EXPECT_EQ(changes, 0);

    connected(false);
    env.scheduler().runUntilIdle();
    EXPECT_TRUE(store->isStandingIn());
    EXPECT_EQ(titles(), std::vector<std::string>{"Calendar"});
    EXPECT_EQ(changes, 1);

    platform::CalendarEvent kept;
    kept.title = "Kept";
    kept.startDate = platform::Date::fromUnixTime(1777550400);
    kept.endDate = kept.startDate.addingSeconds(3600);
    kept.calendar = store->defaultCalendar(platform::CalendarEntityType::event);
    ASSERT_FALSE(store->saveEvent(kept));
    connected(false);
    env.scheduler().runUntilIdle();
    EXPECT_TRUE(store->eventWithIdentifier(*kept.eventIdentifier));
}

} // namespace
