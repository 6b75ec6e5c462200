#include "clock/ClockDetailCalendarCells.h"
#include "clock/ClockDetailPlanDay.h"
#include "clock/ClockDetailSystemStore.h"
#include "platform/core/RealScheduler.h"
#include "platform/desktop/CalendarStore.h"
#include "platform/linux/calendar/DesktopCalendarStore.h"
#include "platform/text/CurrentLocale.h"
#include "platform/text/GregorianCalendar.h"
#include "support/CalendarLibraryClient.h"
#include "support/CalendarServiceSession.h"
#include "support/RealWaits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvello {
namespace {

using platform::CalendarEntityType;
using platform::Date;
using testing::CalendarLibraryClient;
using testing::CalendarServiceSession;
using PlanKind = ClockDetailSnapshot::PlanItem::Kind;

// A wall-clock time of 2026 in Berlin.
Date inBerlin(int month, int day, int hour, int minute = 0) {
    platform::DateComponents parts;
    parts.year = 2026;
    parts.month = month;
    parts.day = day;
    parts.hour = hour;
    parts.minute = minute;
    return *platform::GregorianCalendar("Europe/Berlin", "en_US_POSIX").date(parts);
}

// The clock's own operations, as its panel calls them, over the desktop's calendar service.
class ClockDetailDesktopStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (auto missing = CalendarServiceSession::whyUnavailable()) {
            GTEST_SKIP() << *missing;
        }
        session = CalendarServiceSession::shared();
        ASSERT_TRUE(session);
        ASSERT_TRUE(session->startService());
        connect();
    }
    void TearDown() override { disconnect(); }

    // What a start of the program does: a store connected anew, and the clock's over it.
    void connect() {
        desktop = platform::DesktopCalendarStore::connect(120, 120);
        ASSERT_TRUE(desktop);
        installed.emplace(desktop);
        clock = ClockDetailSystemStore::make();
    }
    void disconnect() {
        clock.reset();
        installed.reset();
        desktop.reset();
        scheduler->runDueMainWork();
    }

    // Waits for a completion, which comes on the main queue.
    template <class T>
    T answered(std::optional<T>& slot, std::string_view what) {
        testing::eventually([&] { return slot.has_value(); }, what,
                            [this] { scheduler->runDueMainWork(); });
        return slot.value_or(T{});
    }
    ClockDetailSnapshot load(Date selected) {
        std::optional<ClockDetailSnapshot> snapshot;
        clock->loadSnapshot(selected, inBerlin(5, 1, 12),
                            [&](ClockDetailSnapshot answer) { snapshot = std::move(answer); });
        return answered(snapshot, "the snapshot");
    }
    std::vector<ClockDetailSnapshot::PlanItem> itemsTitled(const ClockDetailSnapshot& snapshot,
                                                           const std::string& title) {
        std::vector<ClockDetailSnapshot::PlanItem> items;
        std::copy_if(snapshot.planItems.begin(), snapshot.planItems.end(),
                     std::back_inserter(items),
                     [&](const auto& item) { return item.title == title; });
        return items;
    }
    std::string defaultIdentifier(CalendarEntityType type) {
        auto calendar = desktop->defaultCalendar(type);
        EXPECT_TRUE(calendar);
        return calendar ? calendar->calendarIdentifier : "";
    }
    bool create(ClockDetailCreationDraft draft) {
        using Result =
            ClockDetailSystemStore::Result<std::optional<std::string>, ClockDetailCreationError>;
        std::optional<Result> result;
        clock->createItem(draft, [&](Result answer) { result = std::move(answer); });
        auto outcome = answered(result, "the creation");
        return std::holds_alternative<std::optional<std::string>>(outcome);
    }

    std::shared_ptr<platform::RealScheduler> scheduler =
        std::make_shared<platform::RealScheduler>();
    platform::ScopedScheduler installedScheduler{scheduler};
    platform::ScopedTimeZoneOverride zone{"Europe/Berlin"};
    platform::ScopedLocaleOverride locale{"en_US"};
    CalendarServiceSession* session = nullptr;
    std::shared_ptr<platform::DesktopCalendarStore> desktop;
    std::optional<platform::ScopedCalendarStore> installed;
    std::shared_ptr<ClockDetailSystemStore> clock;
};

// A weekly event made in the panel is in the service as another client reads it, shows on each
// of its days of the month at its local time, still does after a restart of the program and of
// the service, and deleting one occurrence there leaves the others.
TEST_F(ClockDetailDesktopStoreTest, AWeeklyEventMadeInThePanelLivesInTheService) {
    ClockDetailCreationDraft draft;
    draft.kind = ClockDetailCreationKind::event;
    draft.title = "Standup";
    draft.startDate = inBerlin(5, 4, 10);
    draft.endDate = inBerlin(5, 4, 10, 30);
    draft.calendarIdentifier = defaultIdentifier(CalendarEntityType::event);
    draft.recurrence = ClockDetailCreationRecurrence::weekly;
    ASSERT_TRUE(create(draft));

    auto mondays = std::vector<Date>{inBerlin(5, 4, 10), inBerlin(5, 11, 10), inBerlin(5, 18, 10),
                                     inBerlin(5, 25, 10), inBerlin(6, 1, 10)};
    auto startsOf = [](const std::vector<ClockDetailSnapshot::PlanItem>& items) {
        std::vector<Date> starts;
        for (const auto& item : items) {
            starts.push_back(item.startDate.value_or(Date{}));
        }
        std::sort(starts.begin(), starts.end());
        return starts;
    };
    auto standups = itemsTitled(load(inBerlin(5, 6, 12)), "Standup");
    EXPECT_EQ(startsOf(standups), mondays);

    auto found = desktop->events(inBerlin(5, 4, 0), inBerlin(5, 5, 0));
    ASSERT_EQ(found.size(), 1u);
    CalendarLibraryClient other(defaultIdentifier(CalendarEntityType::event),
                                E_CAL_CLIENT_SOURCE_TYPE_EVENTS);
    ASSERT_TRUE(other.isOpen());
    auto text = other.objectText(found[0].calendarItemExternalIdentifier.value_or(""));
    EXPECT_NE(text.find("SUMMARY:Standup"), std::string::npos) << text;
    EXPECT_NE(text.find("RRULE:FREQ=WEEKLY"), std::string::npos) << text;
    EXPECT_NE(text.find("Europe/Berlin:20260504T100000"), std::string::npos) << text;

    disconnect();
    session->stopService();
    ASSERT_TRUE(session->startService());
    connect();
    standups = itemsTitled(load(inBerlin(5, 6, 12)), "Standup");
    EXPECT_EQ(startsOf(standups), mondays);

    auto second = std::find_if(standups.begin(), standups.end(), [](const auto& item) {
        return item.startDate == inBerlin(5, 11, 10);
    });
    ASSERT_NE(second, standups.end());
    auto request = makePlanItemDeletionRequest(*second);
    ASSERT_TRUE(request);
    std::optional<std::optional<ClockDetailPlanItemDeletionError>> deleted;
    clock->deletePlanItem(*request, [&](auto error) { deleted = error; });
    EXPECT_FALSE(answered(deleted, "the deletion"));
    mondays.erase(mondays.begin() + 1);
    EXPECT_EQ(startsOf(itemsTitled(load(inBerlin(5, 6, 12)), "Standup")), mondays);
}

// A weekly series another program writes in New York's zone shows in the panel's week, read as
// its views read it, on the Berlin days it falls on and at Berlin's time: its Tuesday and
// Thursday evenings are Wednesday and Friday nights here, an hour earlier in the weeks when only
// New York keeps summer time.
TEST_F(ClockDetailDesktopStoreTest, AWeeklySeriesFromAnotherClientIsOnItsDaysOfThePanelsWeek) {
    CalendarLibraryClient other(defaultIdentifier(CalendarEntityType::event),
                                E_CAL_CLIENT_SOURCE_TYPE_EVENTS);
    ASSERT_TRUE(other.isOpen());
    ASSERT_EQ(other.create("BEGIN:VEVENT\r\nUID:late-call\r\nSUMMARY:Late call\r\n"
                           "DTSTART;TZID=America/New_York:20260317T200000\r\n"
                           "DTEND;TZID=America/New_York:20260317T203000\r\n"
                           "RRULE:FREQ=WEEKLY;BYDAY=TU,TH\r\nEND:VEVENT\r\n"),
              "late-call");

    struct Case {
        Date shownDay;
        std::map<std::string, std::string> timeOnDay; // day of the month: time shown
    };
    const Case cases[] = {
        {inBerlin(3, 25, 12), {{"25", "1:00\u202fAM"}, {"27", "1:00\u202fAM"}}},
        {inBerlin(5, 20, 12), {{"20", "2:00\u202fAM"}, {"22", "2:00\u202fAM"}}},
    };
    auto calendar = platform::GregorianCalendar::current();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timeOnDay.begin()->first);
        auto snapshot = load(c.shownDay);
        auto week = clockDetailWeekHolding(snapshot.weeks, c.shownDay, calendar);
        ASSERT_EQ(week.size(), 7u);
        std::map<std::string, std::string> shown;
        for (const auto& day : week) {
            for (const auto& item : snapshot.planItems) {
                if (item.title == "Late call" && planItemFallsOnDay(item, day.date, calendar)) {
                    EXPECT_FALSE(shown.count(day.numberText)) << "twice on " << day.numberText;
                    shown[day.numberText] = item.timeText;
                }
            }
        }
        EXPECT_EQ(shown, c.timeOnDay);
    }
}

// A reminder with a due date made in the panel shows among the plan's reminders on its day;
// completed there, the service has it completed with its completion date, and the plan no longer
// lists it.
TEST_F(ClockDetailDesktopStoreTest, AReminderCompletedInThePanelIsCompletedInTheService) {
    ClockDetailCreationDraft draft;
    draft.kind = ClockDetailCreationKind::task;
    draft.title = "Pay rent";
    draft.startDate = inBerlin(5, 6, 9);
    draft.timing = ClockDetailCreationTiming::dateOnly;
    draft.calendarIdentifier = defaultIdentifier(CalendarEntityType::reminder);
    ASSERT_TRUE(create(draft));

    auto reminders = itemsTitled(load(inBerlin(5, 6, 12)), "Pay rent");
    ASSERT_EQ(reminders.size(), 1u);
    EXPECT_EQ(reminders[0].kind, PlanKind::task);
    ASSERT_TRUE(reminders[0].startDate);
    EXPECT_TRUE(platform::GregorianCalendar::current().isDateInSameDay(*reminders[0].startDate,
                                                                       inBerlin(5, 6, 12)));
    auto* target =
        reminders[0].launchTarget
            ? std::get_if<ClockDetailLaunchTarget::Reminder>(&reminders[0].launchTarget->value)
            : nullptr;
    ASSERT_TRUE(target);
    auto identifier =
        std::find_if(target->identifiers.begin(), target->identifiers.end(),
                     [](const auto& each) { return each.find('#') != std::string::npos; });
    ASSERT_NE(identifier, target->identifiers.end());

    std::optional<std::optional<ClockDetailReminderOperationError>> completed;
    clock->completeReminder(target->identifiers, [&](auto error) { completed = error; });
    EXPECT_FALSE(answered(completed, "the completion"));

    CalendarLibraryClient other(defaultIdentifier(CalendarEntityType::reminder),
                                E_CAL_CLIENT_SOURCE_TYPE_TASKS);
    ASSERT_TRUE(other.isOpen());
    auto text = other.objectText(identifier->substr(identifier->find('#') + 1));
    EXPECT_NE(text.find("STATUS:COMPLETED"), std::string::npos) << text;
    // Completed now: today's date in UTC.
    char today[16];
    auto now = std::time(nullptr);
    std::strftime(today, sizeof today, "%Y%m%d", std::gmtime(&now));
    EXPECT_NE(text.find(std::string("COMPLETED:") + today), std::string::npos) << text;
    EXPECT_TRUE(itemsTitled(load(inBerlin(5, 6, 12)), "Pay rent").empty());
}

} // namespace
} // namespace tarvello
