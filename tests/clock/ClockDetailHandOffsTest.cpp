#include "clock/ClockDetailHandOffs.h"

#include "platform/text/CurrentLocale.h"
#include "platform/text/ISO8601.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <map>

using namespace tarvello;
using Target = ClockDetailLaunchTarget;

namespace {

// Every service writes what it was asked into one list, in order.
class ClockDetailHandOffsTest : public ::testing::Test {
protected:
    ClockDetailHandOffs handOffs(bool demo = false) { return ClockDetailHandOffs(services(demo)); }
    ClockDetailHandOffs::Services services(bool demo = false) {
        ClockDetailHandOffs::Services services;
        services.isDemoMode = [demo] { return demo; };
        services.isPanelLocked = [this] { return locked; };
        services.dismissPanel = [this] { calls.push_back("dismiss"); };
        services.runScript =
            [this](const std::string& source) -> std::optional<std::variant<bool, std::string>> {
            auto line = source.substr(0, source.find('\n'));
            auto identifier = source.find("id \"") != std::string::npos ||
                                      source.find("uid is \"") != std::string::npos
                                  ? source.substr(source.find('"', source.find(" i")) + 1, 2)
                                  : std::string("day");
            calls.push_back("script " + identifier);
            auto answer = answers.find(identifier);
            if (answer == answers.end()) {
                return false;
            }
            return answer->second;
        };
        services.resolveApplicationURL = [this](const std::string&, const platform::URL& fallback) {
            return location ? platform::URL::fileURL(*location, true) : fallback;
        };
        services.openApplication = [this](const platform::URL& url,
                                          std::function<void(bool)> completion) {
            calls.push_back("open " + url.path());
            completion(openFails);
        };
        services.activateRunningApplication = [this](const std::string& bundleIdentifier) {
            calls.push_back("activate " + bundleIdentifier);
            return running;
        };
        services.openURL = [this](const std::string& url) {
            calls.push_back("url " + url);
            return urlOpens;
        };
        services.beep = [this] { calls.push_back("beep"); };
        return services;
    }

    platform::ScopedTimeZoneOverride zone{"UTC"};
    platform::Date day = *platform::dateFromISO8601("2026-04-21T09:41:00Z");
    std::vector<std::string> calls;
    std::map<std::string, std::variant<bool, std::string>> answers;
    bool locked = false;
    bool openFails = false;
    bool running = false;
    bool urlOpens = true;
    std::optional<std::string> location;
};

TEST_F(ClockDetailHandOffsTest, EachTargetFallsBackUntilSomethingShowsIt) {
    struct Case {
        const char* name;
        Target target;
        std::map<std::string, std::variant<bool, std::string>> answers;
        std::vector<std::string> calls;
    };
    const char* calendar = "open /System/Applications/Calendar.app";
    const Case cases[] = {
        {"the second uid is found",
         {Target::CalendarEvent{{"e1", "e2"}, day}},
         {{"e2", true}},
         {"dismiss", "script e1", "script e2"}},
        {"no uid: the day, then Calendar",
         {Target::CalendarEvent{{"e1", "e2"}, day}},
         {{"e1", std::string("not allowed")}},
         {"dismiss", "script e1", "script e2", "script day", calendar}},
        {"the day shows", {Target::CalendarDate{day}}, {{"day", true}}, {"dismiss", "script day"}},
        {"no reminder: Reminders",
         {Target::Reminder{{"r1"}}},
         {},
         {"dismiss", "script r1", "open /System/Applications/Reminders.app"}},
        {"the clock button",
         {Target::Clock{}},
         {},
         {"dismiss", "open /System/Applications/Clock.app"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        calls.clear();
        answers = row.answers;
        handOffs().openLaunchTarget(row.target);
        EXPECT_EQ(calls, row.calls);
    }
}

// Linux: no script is sent; the day goes to the calendar application, and nothing is logged
// for the bridge the desktop never has.
TEST_F(ClockDetailHandOffsTest, WithoutAScriptingBridgeTheDayGoesToTheCalendarApplication) {
    auto withoutBridge = [this](bool calendarStarts) {
        auto services = this->services();
        services.hasScriptingBridge = [] { return false; };
        services.showDateInCalendarApplication = [this, calendarStarts](platform::Date date) {
            calls.push_back("calendar " + std::to_string(date.secondsSinceReferenceDate));
            return calendarStarts;
        };
        return ClockDetailHandOffs(std::move(services));
    };
    tarvello::testing::LogCapture log;
    const auto shown = "calendar " + std::to_string(day.secondsSinceReferenceDate);
    withoutBridge(true).openLaunchTarget({Target::CalendarDate{day}});
    EXPECT_EQ(calls, (std::vector<std::string>{"dismiss", shown}));
    calls.clear();
    withoutBridge(true).openLaunchTarget({Target::CalendarEvent{{"e1"}, day}});
    EXPECT_EQ(calls, (std::vector<std::string>{"dismiss", shown}));
    calls.clear();
    withoutBridge(true).openLaunchTarget({Target::Reminder{{"r1"}}});
    EXPECT_EQ(calls,
              (std::vector<std::string>{"dismiss", "open /System/Applications/Reminders.app"}));
    calls.clear();
    withoutBridge(false).openLaunchTarget({Target::CalendarDate{day}});
    EXPECT_EQ(calls, (std::vector<std::string>{"dismiss", shown,
                                               "open /System/Applications/Calendar.app"}));
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

TEST_F(ClockDetailHandOffsTest, ApplicationsThatCannotBeFoundOrOpened) {
    location = "/opt/calendar";
    handOffs().openLaunchTargetApplication({Target::Calendar{}});
    EXPECT_EQ(calls, (std::vector<std::string>{"beep"})) << "not an application bundle";

    location.reset();
    openFails = true;
    running = true;
    calls.clear();
    handOffs().openLaunchTargetApplication({Target::Calendar{}});
    EXPECT_EQ(calls, (std::vector<std::string>{"open /System/Applications/Calendar.app",
                                               "activate com.apple.iCal"}));
    running = false;
    calls.clear();
    handOffs().openLaunchTargetApplication({Target::Calendar{}});
    EXPECT_EQ(calls.back(), "url file:///System/Applications/Calendar.app/");
}

TEST_F(ClockDetailHandOffsTest, LockedPanelsStayOpenAndDemoModeDoesNothing) {
    locked = true;
    answers = {{"day", true}};
    handOffs().openLaunchTarget({Target::CalendarDate{day}});
    EXPECT_EQ(calls, (std::vector<std::string>{"script day"}));
    calls.clear();
    locked = false;
    handOffs(true).openLaunchTarget({Target::CalendarDate{day}});
    EXPECT_TRUE(calls.empty());
}

} // namespace
