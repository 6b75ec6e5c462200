#include "clock/ClockStoreFixture.h"

#include <gtest/gtest.h>

using namespace tarvello;
using platform::CalendarEntityType;
using platform::CalendarEvent;
using platform::CalendarReminder;
using platform::Date;
using platform::StoreCalendar;
using PlanItem = ClockDetailSnapshot::PlanItem;
using Source = ClockDetailSnapshot::CalendarSource;

namespace {

class ClockDetailSnapshotLoadingTest : public tarvello::testing::ClockStoreFixture {
protected:
    // Tuesday 21 April 2026, 12:00 in Berlin.
    const Date now_ = utc("2026-04-21T10:00:00Z");

    void addEvent(const char* start, std::string title,
                  StoreCalendar calendar = {"work", "Work", true},
                  std::optional<std::string> location = std::nullopt) {
        CalendarEvent event;
        event.title = std::move(title);
        event.location = std::move(location);
        event.startDate = utc(start);
        event.endDate = event.startDate.addingSeconds(1800);
        event.calendar = std::move(calendar);
        sim->addEvent(event);
    }

    static std::vector<std::string> titles(const ClockDetailSnapshot& snapshot) {
        std::vector<std::string> result;
        for (const auto& item : snapshot.planItems) {
            result.push_back(item.title);
        }
        return result;
    }
};

TEST_F(ClockDetailSnapshotLoadingTest, MissingAccessBecomesNoticeRows) {
    addCalendar(CalendarEntityType::event, "work", "Work");
    addCalendar(CalendarEntityType::reminder, "errands", "Errands");
    addEvent("2026-04-21T08:00:00Z", "Standup");
    CalendarReminder milk;
    milk.title = "Milk";
    milk.calendar = StoreCalendar{"errands", "Errands", true};
    sim->addReminder(milk);

    struct Notice {
        std::string title;
        std::string subtitle;
        std::string timeText;
        PlanItem::Action action;
    };
    const Notice upgrade{"Calendar access needed",
                         "Upgrade Calendar access so Tarvello can read events", "Allow",
                         PlanItem::Action::requestCalendarsAccess};
    const Notice askCalendar{"Calendar access needed", "Enable Calendars access for Tarvello",
                             "Allow", PlanItem::Action::requestCalendarsAccess};
    // Refused is a calendar service that stopped answering: the row asks it again.
    const Notice calendarSettings{"Calendar access needed",
                                  "The desktop's calendar service does not answer", "Check Again",
                                  PlanItem::Action::checkCalendarsAgain};
    const Notice askReminders{"Reminders access needed", "Enable Reminders access for Tarvello",
                              "Allow", PlanItem::Action::requestRemindersAccess};
    const Notice remindersSettings{"Reminders access needed",
                                   "The desktop's calendar service does not answer", "Check Again",
                                   PlanItem::Action::checkRemindersAgain};
    struct Case {
        std::int64_t events;
        std::int64_t reminders;
        std::vector<std::string> rows;
        std::vector<Notice> notices;
        std::vector<std::string> sources;
    };
    const Case cases[] = {
        {2, 3, {"Milk", "Calendar access needed"}, {calendarSettings}, {"reminder:errands"}},
        {2,
         2,
         {"Calendar access needed", "Reminders access needed"},
         {calendarSettings, remindersSettings},
         {}},
        {4, 0, {"Calendar access needed", "Reminders access needed"}, {upgrade, askReminders}, {}},
        {0,
         1,
         {"Calendar access needed", "Reminders access needed"},
         {askCalendar, remindersSettings},
         {}},
        {3, 7, {"Standup", "Reminders access needed"}, {remindersSettings}, {"event:work"}},
        {3, 3, {"Standup", "Milk"}, {}, {"event:work", "reminder:errands"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.events) + "/" + std::to_string(c.reminders));
        sim->setAuthorizationStatus(CalendarEntityType::event, c.events);
        sim->setAuthorizationStatus(CalendarEntityType::reminder, c.reminders);
        auto snapshot = load(now_, now_);
        EXPECT_EQ(titles(snapshot), c.rows);
        std::vector<std::string> sources;
        for (const auto& source : snapshot.calendarSources) {
            sources.push_back(source.id);
        }
        EXPECT_EQ(sources, c.sources);
        std::size_t notice = 0;
        for (const auto& item : snapshot.planItems) {
            if (item.kind != PlanItem::Kind::info) {
                continue;
            }
            ASSERT_LT(notice, c.notices.size());
            const auto& expected = c.notices[notice++];
            EXPECT_EQ(item.title, expected.title);
            EXPECT_EQ(item.subtitle, expected.subtitle);
            EXPECT_EQ(item.timeText, expected.timeText);
            EXPECT_EQ(item.action, expected.action);
            EXPECT_EQ(item.calendarSourceID, std::nullopt);
            EXPECT_EQ(item.startDate, std::nullopt);
        }
        EXPECT_EQ(notice, c.notices.size());
    }
    EXPECT_EQ(sim->accessRequestCount(CalendarEntityType::event), 0);
    EXPECT_EQ(telemetry(),
              (std::vector<DebugTelemetryEvent>{
                  {"permission_error", "calendar", "denied", "authorization_denied"},
                  {"permission_error", "calendar", "denied", "authorization_denied"},
                  {"permission_error", "reminder", "denied", "authorization_denied"},
                  {"permission_error", "calendar", "restricted", "write_only_access"},
                  {"permission_error", "reminder", "restricted", "authorization_restricted"},
              }));
}

TEST_F(ClockDetailSnapshotLoadingTest, DemoModeReadsNoStoreAndRecordsNothing) {
    env.process().setArguments({"tarvello", "--tarvello-demo-mode"});
    sim->setAuthorizationStatus(CalendarEntityType::event, 2);
    auto snapshot = load(utc("2026-04-20T22:00:00Z"), now_);
    EXPECT_EQ(snapshot.planItems.size(), 4u);
    EXPECT_EQ(snapshot.referenceDate, utc("2026-04-20T22:00:00Z"));
    EXPECT_TRUE(telemetry().empty());
    EXPECT_EQ(sim->reminderFetchCount(), 0);
}

TEST_F(ClockDetailSnapshotLoadingTest, SourcesFromCalendarsWithIdentifiersAndCleanTitles) {
    grantAll();
    addCalendar(CalendarEntityType::event, "  ", "Blank id");
    addCalendar(CalendarEntityType::event, "newline", "\n");
    addCalendar(CalendarEntityType::event, "long", std::string(100, 'x'));
    addCalendar(CalendarEntityType::reminder, "list", "");
    addEvent("2026-04-21T08:00:00Z", "Unsourced", {"  ", "Blank id", true});

    auto snapshot = load(now_, now_);
    EXPECT_EQ(snapshot.calendarSources,
              (std::vector<Source>{{"event:newline", "Calendar", Source::Kind::events},
                                   {"event:long", std::string(80, 'x'), Source::Kind::events},
                                   {"reminder:list", "Reminders", Source::Kind::reminders}}));
    ASSERT_EQ(snapshot.planItems.size(), 1u);
    EXPECT_EQ(snapshot.planItems[0].title, "Unsourced");
    EXPECT_EQ(snapshot.planItems[0].calendarSourceID, std::nullopt);
}

TEST_F(ClockDetailSnapshotLoadingTest, TheWindowCoversTheSixWeeksOfTheGrid) {
    platform::ScopedLocaleOverride mondayFirst("en_GB");
    auto [start, end] = ClockDetailSystemStore::monthGridFetchRange(
        utc("2026-03-18T12:00:00Z"), platform::GregorianCalendar::current());
    EXPECT_EQ(start, utc("2026-02-22T23:00:00Z")); // Monday 23 February
    EXPECT_EQ(end, utc("2026-04-05T22:00:00Z"));   // Monday 6 April

    grantAll();
    addCalendar(CalendarEntityType::event, "work", "Work");
    addEvent("2026-02-22T22:30:00Z", "Sunday before");
    addEvent("2026-02-22T23:00:00Z", "First day");
    addEvent("2026-04-05T08:00:00Z", "5 April");
    addEvent("2026-04-05T22:00:00Z", "6 April");
    auto snapshot = load(utc("2026-03-18T12:00:00Z"), now_);
    EXPECT_EQ(titles(snapshot), (std::vector<std::string>{"First day", "5 April"}));
    EXPECT_EQ(snapshot.weeks.front().front().date, start);
    EXPECT_EQ(snapshot.weekdaySymbols.front(), "M");
}

TEST_F(ClockDetailSnapshotLoadingTest, ManyRemindersAreCappedAndTiesGoByTitleThenInsertion) {
    grantAll();
    addCalendar(CalendarEntityType::event, "work", "Work");
    addCalendar(CalendarEntityType::reminder, "errands", "Errands");
    for (int index = 0; index < 10000; ++index) {
        CalendarReminder reminder;
        reminder.title = "Reminder " + std::to_string(index);
        reminder.calendar = StoreCalendar{"errands", "Errands", true};
        reminder.priority = index % 10;
        if (index % 3 != 0) {
            // Spread over April and May: some fall outside the window.
            reminder.dueDateComponents = platform::DateComponents{.year = 2026,
                                                                  .month = 4 + index % 2,
                                                                  .day = 1 + index % 28,
                                                                  .hour = index % 24,
                                                                  .minute = 0};
        }
        sim->addReminder(reminder);
    }
    addEvent("2026-04-21T08:00:00Z", "beta");
    addEvent("2026-04-21T08:00:00Z", "Alpha", {"work", "Work", true}, "first");
    addEvent("2026-04-21T08:00:00Z", "alpha", {"work", "Work", true}, "second");

    auto snapshot = load(now_, now_);
    std::size_t dated = 0;
    std::size_t undated = 0;
    std::vector<std::string> eightOClock;
    for (const auto& item : snapshot.planItems) {
        if (item.kind == PlanItem::Kind::task) {
            ++(item.startDate ? dated : undated);
        } else if (item.startDate == utc("2026-04-21T08:00:00Z")) {
            eightOClock.push_back(item.title + "/" + item.subtitle);
        }
    }
    EXPECT_EQ(dated, 672u);
    EXPECT_EQ(undated, 128u);
    EXPECT_EQ(eightOClock, (std::vector<std::string>{"Alpha/Work \u2022 first",
                                                     "alpha/Work \u2022 second", "beta/Work"}));
}

} // namespace
