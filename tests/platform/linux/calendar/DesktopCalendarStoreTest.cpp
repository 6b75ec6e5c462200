#include "platform/linux/calendar/DesktopCalendarStore.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RealScheduler.h"
#include "platform/linux/calendar/DesktopCalendarModule.h"
#include "platform/text/CurrentLocale.h"
#include "platform/text/GregorianCalendar.h"
#include "support/CalendarLibraryClient.h"
#include "support/CalendarServiceSession.h"
#include "support/RealWaits.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <libecal/libecal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tarvello::platform {
namespace {

using testing::CalendarServiceSession;
using testing::eventually;

// A wall-clock time of 2026 in Berlin.
Date berlin(int month, int day, int hour, int minute = 0) {
    DateComponents parts;
    parts.year = 2026;
    parts.month = month;
    parts.day = day;
    parts.hour = hour;
    parts.minute = minute;
    return *GregorianCalendar("Europe/Berlin", "en_US_POSIX").date(parts);
}

using LibraryClient = testing::CalendarLibraryClient;
using testing::folded;

// A new calendar or task list, made through the registry as another client would; its UID.
std::string addLocalSource(const std::string& name, const char* extension,
                           const char* backend = "local") {
    auto* registry = e_source_registry_new_sync(nullptr, nullptr);
    auto* source = e_source_new(nullptr, nullptr, nullptr);
    e_source_set_display_name(source, name.c_str());
    e_source_set_parent(source, "local-stub");
    e_source_backend_set_backend_name(E_SOURCE_BACKEND(e_source_get_extension(source, extension)),
                                      backend);
    GError* error = nullptr;
    std::string uid;
    if (registry && e_source_registry_commit_source_sync(registry, source, nullptr, &error)) {
        uid = e_source_get_uid(source);
    } else {
        ADD_FAILURE() << "no new source: " << (error ? error->message : "no registry");
        g_clear_error(&error);
    }
    g_object_unref(source);
    if (registry) {
        g_object_unref(registry);
    }
    return uid;
}

void removeSource(const std::string& uid) {
    auto* registry = e_source_registry_new_sync(nullptr, nullptr);
    auto* source = registry ? e_source_registry_ref_source(registry, uid.c_str()) : nullptr;
    GError* error = nullptr;
    if (!source || !e_source_remove_sync(source, nullptr, &error)) {
        ADD_FAILURE() << "source not removed: " << (error ? error->message : "not found");
        g_clear_error(&error);
    }
    if (source) {
        g_object_unref(source);
    }
    if (registry) {
        g_object_unref(registry);
    }
}

class DesktopCalendarStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (auto missing = CalendarServiceSession::whyUnavailable()) {
            GTEST_SKIP() << *missing;
        }
        session = CalendarServiceSession::shared();
        ASSERT_TRUE(session);
        ASSERT_TRUE(session->startService());
        store = DesktopCalendarStore::connect(120, 120);
        ASSERT_TRUE(store);
        scheduler->runDueMainWork(); // the connection's own change notification
        changes = NotificationCenter::defaultCenter().addObserver(
            CalendarStore::changedNotification, [this](const Notification&) { ++changeCount; });
    }
    void TearDown() override {
        store.reset();
        scheduler->runDueMainWork();
    }

    bool until(const std::function<bool()>& condition, std::string_view what) {
        return eventually(condition, what, [this] { scheduler->runDueMainWork(); });
    }
    StoreCalendar defaultCalendar(CalendarEntityType type) {
        auto calendar = store->defaultCalendar(type);
        EXPECT_TRUE(calendar) << "no default calendar";
        return calendar.value_or(StoreCalendar{});
    }
    std::vector<CalendarEvent> eventsOfDay(Date day) {
        auto local = GregorianCalendar::current();
        auto start = local.startOfDay(day);
        return store->events(start, *local.dateByAdding(CalendarUnit::day, 1, start));
    }
    std::optional<CalendarEvent> eventTitled(const std::vector<CalendarEvent>& events,
                                             const std::string& title) {
        for (const auto& event : events) {
            if (event.title == title) {
                return event;
            }
        }
        return std::nullopt;
    }
    // A source just made through the registry, once the store's registry has heard of it.
    std::optional<StoreCalendar> knownCalendar(const std::string& uid) {
        std::optional<StoreCalendar> calendar;
        until(
            [&] {
                calendar = store->calendarWithIdentifier(uid);
                return calendar.has_value();
            },
            "the new source known to the store");
        return calendar;
    }
    std::vector<std::string> calendarTitles() {
        std::vector<std::string> titles;
        for (const auto& calendar : store->calendars(CalendarEntityType::event)) {
            titles.push_back(calendar.title);
        }
        return titles;
    }
    bool hasCalendarTitled(const std::string& title) {
        auto titles = calendarTitles();
        return std::find(titles.begin(), titles.end(), title) != titles.end();
    }
    std::vector<CalendarReminder> incompleteReminders() {
        std::promise<std::optional<std::vector<CalendarReminder>>> answer;
        store->fetchIncompleteReminders([&](auto reminders) { answer.set_value(reminders); });
        return testing::valueWithin(answer.get_future(), "the reminders")
            .value_or(std::vector<CalendarReminder>{});
    }

    std::shared_ptr<RealScheduler> scheduler = std::make_shared<RealScheduler>();
    ScopedScheduler installedScheduler{scheduler};
    ScopedTimeZoneOverride zone{"Europe/Berlin"};
    CalendarServiceSession* session = nullptr;
    std::shared_ptr<DesktopCalendarStore> store;
    ObserverToken changes;
    int changeCount = 0;
};

TEST_F(DesktopCalendarStoreTest, TheServicesCalendarsAndTaskListsWithFullAccess) {
    EXPECT_EQ(store->authorizationStatus(CalendarEntityType::event),
              CalendarAuthorizationStatus::fullAccess);
    std::promise<bool> granted;
    store->requestFullAccess(CalendarEntityType::reminder,
                             [&](bool answer, auto) { granted.set_value(answer); });
    EXPECT_TRUE(testing::valueWithin(granted.get_future(), "the access answer"));

    auto calendar = defaultCalendar(CalendarEntityType::event);
    EXPECT_EQ(calendar.title, "Personal");
    EXPECT_TRUE(calendar.allowsContentModifications);
    auto taskList = defaultCalendar(CalendarEntityType::reminder);
    EXPECT_EQ(taskList.title, "Personal");
    EXPECT_NE(taskList.calendarIdentifier, calendar.calendarIdentifier);
    EXPECT_EQ(store->calendarWithIdentifier(taskList.calendarIdentifier), taskList);
    auto lists = store->calendars(CalendarEntityType::reminder);
    EXPECT_NE(std::find(lists.begin(), lists.end(), taskList), lists.end());
    // Birthdays come from the address books and cannot be edited here.
    auto calendars = store->calendars(CalendarEntityType::event);
    auto birthdays = std::find_if(calendars.begin(), calendars.end(), [](const auto& each) {
        return each.title == "Birthdays & Anniversaries";
    });
    ASSERT_NE(birthdays, calendars.end());
    EXPECT_FALSE(birthdays->allowsContentModifications);
    CalendarEvent refused;
    refused.title = "Party";
    refused.startDate = berlin(4, 21, 18);
    refused.endDate = berlin(4, 21, 20);
    refused.calendar = *birthdays;
    auto error = store->saveEvent(refused);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->localizedDescription, "The calendar is read-only.");
    EXPECT_FALSE(refused.calendarItemIdentifier);
}

// Made, read back by another client, changed and removed, each seen at once through the store.
TEST_F(DesktopCalendarStoreTest, AnEventMadeHereLivesInTheService) {
    auto calendar = defaultCalendar(CalendarEntityType::event);
    CalendarEvent event;
    event.title = "Standup";
    event.location = "Room 4";
    event.startDate = berlin(4, 21, 9, 30);
    event.endDate = berlin(4, 21, 10, 0);
    event.calendar = calendar;
    ASSERT_FALSE(store->saveEvent(event));
    ASSERT_TRUE(event.calendarItemIdentifier && event.calendarItemExternalIdentifier);

    LibraryClient other(calendar.calendarIdentifier, E_CAL_CLIENT_SOURCE_TYPE_EVENTS);
    ASSERT_TRUE(other.isOpen());
    auto text = other.objectText(*event.calendarItemExternalIdentifier);
    EXPECT_NE(text.find("SUMMARY:Standup"), std::string::npos) << text;
    EXPECT_NE(text.find("Europe/Berlin:20260421T093000"), std::string::npos) << text;

    auto found = eventTitled(eventsOfDay(berlin(4, 21, 12)), "Standup");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->startDate, event.startDate);
    EXPECT_EQ(found->endDate, event.endDate);
    EXPECT_EQ(found->location, "Room 4");
    EXPECT_EQ(found->calendarItemIdentifier, event.calendarItemIdentifier);
    EXPECT_EQ(found->calendar, calendar);
    EXPECT_TRUE(eventsOfDay(berlin(4, 22, 12)).empty());

    found->title = "Standup (moved)";
    found->startDate = berlin(4, 22, 11);
    found->endDate = berlin(4, 22, 11, 15);
    ASSERT_FALSE(store->saveEvent(*found));
    EXPECT_FALSE(eventTitled(eventsOfDay(berlin(4, 21, 12)), "Standup"));
    auto moved = eventTitled(eventsOfDay(berlin(4, 22, 12)), "Standup (moved)");
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->startDate, berlin(4, 22, 11));
    auto item = store->calendarItemWithIdentifier(*event.calendarItemIdentifier);
    ASSERT_TRUE(item && std::holds_alternative<CalendarEvent>(*item));

    ASSERT_FALSE(store->removeEvent(*moved));
    EXPECT_TRUE(eventsOfDay(berlin(4, 22, 12)).empty());
    EXPECT_EQ(other.objectText(*event.calendarItemExternalIdentifier), "");
    EXPECT_FALSE(store->eventWithIdentifier(*event.calendarItemIdentifier));
    auto error = store->removeEvent(*moved);
    ASSERT_TRUE(error);
}

// What another client writes: a weekly series in its own zone across the change to summer
// time, an all-day event, and objects with an unknown zone or a huge description. Each change
// is told to the store's readers.
TEST_F(DesktopCalendarStoreTest, WhatOtherClientsWriteIsReadInItsOwnZoneAndToldAsAChange) {
    auto calendar = defaultCalendar(CalendarEntityType::event);
    LibraryClient other(calendar.calendarIdentifier, E_CAL_CLIENT_SOURCE_TYPE_EVENTS);
    ASSERT_TRUE(other.isOpen());
    eventsOfDay(berlin(3, 16, 12)); // the store watches the calendar from now on
    auto before = changeCount;
    // New York's 04:00 is 09:00 in Berlin until Berlin's summer time starts on 29 March.
    auto uid = other.create("BEGIN:VEVENT\r\nUID:weekly-1\r\nSUMMARY:Weekly\r\n"
                            "DTSTART;TZID=America/New_York:20260316T040000\r\n"
                            "DTEND;TZID=America/New_York:20260316T043000\r\n"
                            "RRULE:FREQ=WEEKLY\r\nEND:VEVENT\r\n");
    ASSERT_EQ(uid, "weekly-1");
    until([&] { return changeCount > before; }, "the change told by the service");

    auto local = GregorianCalendar::current();
    auto weeks = store->events(berlin(3, 16, 0), berlin(4, 13, 0));
    std::vector<int> hours;
    for (const auto& event : weeks) {
        if (event.title == "Weekly") {
            hours.push_back(*local.components(event.startDate).hour);
            EXPECT_EQ(event.occurrenceDate, event.startDate);
            EXPECT_EQ(event.endDate.secondsSince(event.startDate), 1800);
            EXPECT_EQ(event.recurrenceRules,
                      (std::vector<RecurrenceRule>{{RecurrenceFrequency::weekly, 1}}));
        }
    }
    EXPECT_EQ(hours, (std::vector<int>{9, 9, 10, 10}));

    // One occurrence goes, the others stay.
    auto second = std::find_if(weeks.begin(), weeks.end(), [&](const CalendarEvent& event) {
        return event.title == "Weekly" && local.components(event.startDate).day == 23;
    });
    ASSERT_NE(second, weeks.end());
    ASSERT_FALSE(store->removeEvent(*second));
    auto remaining = store->events(berlin(3, 16, 0), berlin(4, 13, 0));
    EXPECT_EQ(std::count_if(remaining.begin(), remaining.end(),
                            [](const auto& event) { return event.title == "Weekly"; }),
              3);
    EXPECT_FALSE(eventTitled(eventsOfDay(berlin(3, 23, 12)), "Weekly"));

    other.create("BEGIN:VEVENT\r\nUID:holiday\r\nSUMMARY:Holiday\r\nDTSTART;VALUE=DATE:20260501\r\n"
                 "DTEND;VALUE=DATE:20260502\r\nEND:VEVENT\r\n");
    other.create("BEGIN:VEVENT\r\nUID:mars\r\nSUMMARY:Mars\r\n"
                 "DTSTART;TZID=Mars/Olympus:20260501T100000\r\n"
                 "DTEND;TZID=Mars/Olympus:20260501T110000\r\nEND:VEVENT\r\n");
    // Two megabytes on one unfolded line: this test's own parse of it grows with the square of
    // its length (ten folded megabytes are read below).
    std::string huge(2 * 1024 * 1024, 'x');
    other.create("BEGIN:VEVENT\r\nUID:huge\r\nSUMMARY:Huge\r\nDESCRIPTION:" + huge +
                 "\r\nDTSTART:20260501T120000Z\r\nDTEND:20260501T130000Z\r\nEND:VEVENT\r\n");
    // A time no clock shows: read as the library carries it over (99 h 61 min on from the
    // day, so after its end: it lasts no time), and the rest of the day is read as ever.
    other.create("BEGIN:VEVENT\r\nUID:bad-date\r\nSUMMARY:Bad date\r\nDTSTART:20260501T996100Z\r\n"
                 "DTEND:20260501T130000Z\r\nEND:VEVENT\r\n");
    auto day = eventsOfDay(berlin(5, 1, 12));
    auto carried = eventTitled(store->events(berlin(4, 1, 0), berlin(6, 1, 0)), "Bad date");
    ASSERT_TRUE(carried);
    EXPECT_EQ(carried->startDate, berlin(5, 5, 6, 1));
    EXPECT_EQ(carried->endDate, carried->startDate);
    auto holiday = eventTitled(day, "Holiday");
    ASSERT_TRUE(holiday);
    EXPECT_TRUE(holiday->isAllDay);
    EXPECT_EQ(holiday->startDate, berlin(5, 1, 0));
    EXPECT_EQ(holiday->endDate, berlin(5, 2, 0));
    // The service reads a zone it does not know as UTC; the event shows as it reads it.
    EXPECT_TRUE(eventTitled(day, "Mars"));
    auto hugeEvent = eventTitled(day, "Huge");
    ASSERT_TRUE(hugeEvent);
    EXPECT_EQ(hugeEvent->startDate, berlin(5, 1, 14));
}

// Floating times are wall-clock times here: events at the two ends of a day are read on that day,
// at those times, and not on the days beside it.
TEST_F(DesktopCalendarStoreTest, FloatingTimesAreReadAsLocalWallClockTimes) {
    LibraryClient other(defaultCalendar(CalendarEntityType::event).calendarIdentifier,
                        E_CAL_CLIENT_SOURCE_TYPE_EVENTS);
    ASSERT_TRUE(other.isOpen());
    other.create("BEGIN:VEVENT\r\nUID:early\r\nSUMMARY:Early\r\nDTSTART:20261207T003000\r\n"
                 "DTEND:20261207T010000\r\nEND:VEVENT\r\n");
    other.create("BEGIN:VEVENT\r\nUID:late\r\nSUMMARY:Late\r\nDTSTART:20261207T233000\r\n"
                 "DTEND:20261207T235500\r\nEND:VEVENT\r\n");
    auto day = eventsOfDay(berlin(12, 7, 12));
    auto early = eventTitled(day, "Early");
    auto late = eventTitled(day, "Late");
    ASSERT_TRUE(early && late);
    EXPECT_EQ(early->startDate, berlin(12, 7, 0, 30));
    EXPECT_EQ(late->startDate, berlin(12, 7, 23, 30));
    EXPECT_EQ(late->endDate, berlin(12, 7, 23, 55));
    EXPECT_TRUE(eventsOfDay(berlin(12, 6, 12)).empty());
    EXPECT_TRUE(eventsOfDay(berlin(12, 8, 12)).empty());
}

// Ten megabytes of description written by another client are read with the rest of their day
// within the answer timeout the program uses: nothing is left out and the store keeps its access.
TEST_F(DesktopCalendarStoreTest, ATenMegabyteObjectIsReadWithTheRestOfItsDay) {
    store = DesktopCalendarStore::connect(120, 20);
    ASSERT_TRUE(store);
    auto calendar = defaultCalendar(CalendarEntityType::event);
    auto list = defaultCalendar(CalendarEntityType::reminder);
    LibraryClient events(calendar.calendarIdentifier, E_CAL_CLIENT_SOURCE_TYPE_EVENTS);
    LibraryClient tasks(list.calendarIdentifier, E_CAL_CLIENT_SOURCE_TYPE_TASKS);
    ASSERT_TRUE(events.isOpen() && tasks.isOpen());
    eventsOfDay(berlin(10, 5, 12)); // the store watches the calendar as the object comes
    const std::string huge(10 * 1024 * 1024, 'x');
    testing::LogCapture log;
    events.create(folded("BEGIN:VEVENT\r\nUID:minutes\r\nSUMMARY:Minutes\r\nDESCRIPTION:" + huge +
                         "\r\nDTSTART;TZID=Europe/Berlin:20261005T090000\r\n"
                         "DTEND;TZID=Europe/Berlin:20261005T100000\r\nEND:VEVENT\r\n"));
    events.create("BEGIN:VEVENT\r\nUID:lunch\r\nSUMMARY:Lunch\r\n"
                  "DTSTART;TZID=Europe/Berlin:20261005T120000\r\n"
                  "DTEND;TZID=Europe/Berlin:20261005T130000\r\nEND:VEVENT\r\n");
    tasks.create(folded("BEGIN:VTODO\r\nUID:archive\r\nSUMMARY:Archive\r\nDESCRIPTION:" + huge +
                        "\r\nDUE;VALUE=DATE:20261005\r\nEND:VTODO\r\n"));

    auto day = eventsOfDay(berlin(10, 5, 12));
    auto minutes = eventTitled(day, "Minutes");
    ASSERT_TRUE(minutes);
    EXPECT_EQ(minutes->startDate, berlin(10, 5, 9));
    EXPECT_EQ(minutes->endDate, berlin(10, 5, 10));
    EXPECT_TRUE(eventTitled(day, "Lunch"));
    auto reminders = incompleteReminders();
    EXPECT_TRUE(std::any_of(reminders.begin(), reminders.end(),
                            [](const auto& each) { return each.title == "Archive"; }));
    EXPECT_EQ(store->authorizationStatus(CalendarEntityType::event),
              CalendarAuthorizationStatus::fullAccess);
    EXPECT_EQ(log.lines(), std::vector<std::string>{});
}

// Calendars that stop answering while the registry answers: a read gives up on them at its
// timeout with one log line each, answers with what it has, and leaves the thread free for the
// next call; once they answer again they are read again.
TEST_F(DesktopCalendarStoreTest, CalendarsThatStopAnsweringAreLeftOutOfTheReadAtItsTimeout) {
    CalendarEvent walk;
    walk.title = "Walk";
    walk.startDate = berlin(11, 2, 8);
    walk.endDate = berlin(11, 2, 9);
    walk.calendar = defaultCalendar(CalendarEntityType::event);
    ASSERT_FALSE(store->saveEvent(walk));
    auto calendars = store->calendars(CalendarEntityType::event);
    auto lists = store->calendars(CalendarEntityType::reminder);
    ASSERT_FALSE(calendars.empty() || lists.empty());
    auto list = defaultCalendar(CalendarEntityType::reminder).calendarIdentifier;
    store = DesktopCalendarStore::connect(120, 2);
    ASSERT_TRUE(store);
    // Opening them all may outlive 2 s on a loaded machine: asked again until it has.
    until(
        [&] {
            return store->calendars(CalendarEntityType::event) == calendars &&
                   store->calendars(CalendarEntityType::reminder) == lists &&
                   store->authorizationStatus(CalendarEntityType::event) ==
                       CalendarAuthorizationStatus::fullAccess;
        },
        "every calendar open");

    testing::LogCapture log;
    session->pauseFactory();
    EXPECT_TRUE(eventsOfDay(berlin(11, 2, 12)).empty());
    EXPECT_EQ(store->calendars(CalendarEntityType::event), calendars);
    EXPECT_FALSE(store->calendarItemWithIdentifier(*walk.calendarItemIdentifier));
    EXPECT_EQ(store->calendars(CalendarEntityType::event), calendars);
    EXPECT_EQ(store->authorizationStatus(CalendarEntityType::event),
              CalendarAuthorizationStatus::fullAccess);
    EXPECT_TRUE(eventsOfDay(berlin(11, 2, 12)).empty());
    std::optional<std::vector<CalendarReminder>> reminders;
    std::atomic<bool> answered{false};
    store->fetchIncompleteReminders([&](auto found) {
        reminders = std::move(found);
        answered = true;
    });
    until([&] { return answered.load(); }, "the reminders answered at the timeout");
    EXPECT_TRUE(reminders && reminders->empty());
    auto lines = log.lines();
    session->resumeFactory();
    auto leftOut = [&](const std::string& uid) {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find("(" + uid + ") left out") != std::string::npos;
        });
    };
    EXPECT_EQ(leftOut(walk.calendar->calendarIdentifier), 1) << ::testing::PrintToString(lines);
    EXPECT_EQ(leftOut(list), 1) << ::testing::PrintToString(lines);

    // The factory has the paused requests to answer first.
    until([&] { return eventTitled(eventsOfDay(berlin(11, 2, 12)), "Walk").has_value(); },
          "the calendar read again");
    until(
        [&] { return store->calendarItemWithIdentifier(*walk.calendarItemIdentifier).has_value(); },
        "the item read again");
}

// One occurrence of a series changed here reads back changed, where it now lies and as an
// occurrence of its series; the series' other occurrences stay as they were.
TEST_F(DesktopCalendarStoreTest, AChangedOccurrenceReadsBackChangedAndTheOthersStay) {
    auto calendar = defaultCalendar(CalendarEntityType::event);
    LibraryClient other(calendar.calendarIdentifier, E_CAL_CLIENT_SOURCE_TYPE_EVENTS);
    ASSERT_TRUE(other.isOpen());
    other.create("BEGIN:VEVENT\r\nUID:yoga\r\nSUMMARY:Yoga\r\n"
                 "DTSTART;TZID=Europe/Berlin:20260803T180000\r\n"
                 "DTEND;TZID=Europe/Berlin:20260803T190000\r\nRRULE:FREQ=WEEKLY\r\nEND:VEVENT\r\n");
    auto second = eventTitled(eventsOfDay(berlin(8, 10, 12)), "Yoga");
    ASSERT_TRUE(second);
    second->title = "Yoga (Tuesday)";
    second->startDate = berlin(8, 11, 19);
    second->endDate = berlin(8, 11, 20);
    ASSERT_FALSE(store->saveEvent(*second));

    auto series = [&] {
        std::vector<std::pair<Date, std::string>> seen;
        for (const auto& event : store->events(berlin(8, 3, 0), berlin(8, 31, 0))) {
            if (event.calendarItemExternalIdentifier == "yoga") {
                seen.emplace_back(event.startDate, event.title.value_or(""));
            }
        }
        std::sort(seen.begin(), seen.end());
        return seen;
    };
    using Seen = std::vector<std::pair<Date, std::string>>;
    EXPECT_EQ(series(), (Seen{{berlin(8, 3, 18), "Yoga"},
                              {berlin(8, 11, 19), "Yoga (Tuesday)"},
                              {berlin(8, 17, 18), "Yoga"},
                              {berlin(8, 24, 18), "Yoga"}}));
    auto day = eventsOfDay(berlin(8, 10, 12));
    EXPECT_TRUE(std::none_of(day.begin(), day.end(), [](const CalendarEvent& event) {
        return event.calendarItemExternalIdentifier == "yoga";
    }));
    auto changed = eventTitled(eventsOfDay(berlin(8, 11, 12)), "Yoga (Tuesday)");
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->endDate, berlin(8, 11, 20));
    EXPECT_EQ(changed->occurrenceDate, berlin(8, 10, 18));
    EXPECT_EQ(changed->calendarItemIdentifier, calendar.calendarIdentifier + "#yoga");
    EXPECT_EQ(changed->recurrenceRules,
              (std::vector<RecurrenceRule>{{RecurrenceFrequency::weekly, 1}}));

    // Changed again it stays one occurrence; removed, it leaves the others.
    changed->title = "Yoga (late)";
    ASSERT_FALSE(store->saveEvent(*changed));
    auto again = series();
    ASSERT_EQ(again.size(), 4u);
    EXPECT_EQ(again[1], std::make_pair(berlin(8, 11, 19), std::string("Yoga (late)")));
    ASSERT_FALSE(store->removeEvent(*changed));
    EXPECT_EQ(series(), (Seen{{berlin(8, 3, 18), "Yoga"},
                              {berlin(8, 17, 18), "Yoga"},
                              {berlin(8, 24, 18), "Yoga"}}));
}

// Calendars added and removed while the store is open are told to its readers; one that cannot
// open is left out with one log line, and the others still read.
TEST_F(DesktopCalendarStoreTest, CalendarsComeGoOrFailToOpenWhileTheStoreIsOpen) {
    CalendarEvent kept;
    kept.title = "Kept";
    kept.startDate = berlin(9, 1, 10);
    kept.endDate = berlin(9, 1, 11);
    kept.calendar = defaultCalendar(CalendarEntityType::event);
    ASSERT_FALSE(store->saveEvent(kept));

    auto before = changeCount;
    auto garden = addLocalSource("Garden", E_SOURCE_EXTENSION_CALENDAR);
    until([&] { return changeCount > before; }, "the added calendar told");
    EXPECT_TRUE(hasCalendarTitled("Garden"));

    testing::LogCapture log;
    before = changeCount;
    auto broken = addLocalSource("Broken", E_SOURCE_EXTENSION_CALENDAR, "no-such-backend");
    until([&] { return changeCount > before; }, "the broken calendar told");
    EXPECT_FALSE(hasCalendarTitled("Broken"));
    EXPECT_TRUE(hasCalendarTitled("Garden"));
    EXPECT_TRUE(eventTitled(eventsOfDay(berlin(9, 1, 12)), "Kept"));
    auto lines = log.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const auto& line) {
                                return line.find("\"Broken\"") != std::string::npos &&
                                       line.find("left out") != std::string::npos;
                            }),
              1)
        << ::testing::PrintToString(lines);

    before = changeCount;
    removeSource(garden);
    until([&] { return changeCount > before; }, "the removed calendar told");
    EXPECT_FALSE(hasCalendarTitled("Garden"));
    removeSource(broken);
}

// What one run saved, the next reads: a store connected after the first is gone, with the
// service restarted in between, finds the event and the reminder as they were saved.
TEST_F(DesktopCalendarStoreTest, WhatOneRunSavedTheNextReads) {
    CalendarEvent dentist;
    dentist.title = "Dentist";
    dentist.startDate = berlin(9, 14, 8);
    dentist.endDate = berlin(9, 14, 8, 30);
    dentist.calendar = defaultCalendar(CalendarEntityType::event);
    ASSERT_FALSE(store->saveEvent(dentist));
    CalendarReminder plumber;
    plumber.title = "Call the plumber";
    DateComponents due;
    due.year = 2026;
    due.month = 9;
    due.day = 15;
    plumber.dueDateComponents = due;
    plumber.calendar = defaultCalendar(CalendarEntityType::reminder);
    ASSERT_FALSE(store->saveReminder(plumber));

    store.reset();
    scheduler->runDueMainWork();
    session->stopService();
    ASSERT_TRUE(session->startService());
    store = DesktopCalendarStore::connect(120, 120);
    ASSERT_TRUE(store);

    auto found = eventTitled(eventsOfDay(berlin(9, 14, 12)), "Dentist");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->startDate, dentist.startDate);
    EXPECT_EQ(found->endDate, dentist.endDate);
    EXPECT_EQ(found->calendarItemIdentifier, dentist.calendarItemIdentifier);
    auto reminders = incompleteReminders();
    auto reminder = std::find_if(reminders.begin(), reminders.end(), [&](const auto& each) {
        return each.calendarItemIdentifier == plumber.calendarItemIdentifier;
    });
    ASSERT_NE(reminder, reminders.end());
    EXPECT_EQ(reminder->title, "Call the plumber");
    EXPECT_EQ(reminder->dueDateComponents, due);
}

// Moving an item to another calendar takes the whole item there under its own iCalendar UID,
// with what the store does not show (notes here) and its own zone; the first calendar keeps none.
TEST_F(DesktopCalendarStoreTest, AnItemMovesWholeToAnotherCalendar) {
    auto personal = defaultCalendar(CalendarEntityType::event);
    auto work = knownCalendar(addLocalSource("Work", E_SOURCE_EXTENSION_CALENDAR));
    ASSERT_TRUE(work && work->allowsContentModifications);
    LibraryClient first(personal.calendarIdentifier, E_CAL_CLIENT_SOURCE_TYPE_EVENTS);
    ASSERT_TRUE(first.isOpen());
    first.create("BEGIN:VEVENT\r\nUID:review\r\nSUMMARY:Review\r\nDESCRIPTION:Bring the figures\r\n"
                 "DTSTART;TZID=America/New_York:20260610T090000\r\n"
                 "DTEND;TZID=America/New_York:20260610T100000\r\nEND:VEVENT\r\n");
    auto review = eventTitled(eventsOfDay(berlin(6, 10, 12)), "Review");
    ASSERT_TRUE(review);
    review->title = "Review (moved)";
    review->calendar = *work;
    ASSERT_FALSE(store->saveEvent(*review));
    EXPECT_EQ(review->calendarItemIdentifier, work->calendarIdentifier + "#review");
    EXPECT_EQ(first.objectText("review"), "");
    LibraryClient second(work->calendarIdentifier, E_CAL_CLIENT_SOURCE_TYPE_EVENTS);
    auto text = second.objectText("review");
    EXPECT_NE(text.find("SUMMARY:Review (moved)"), std::string::npos) << text;
    EXPECT_NE(text.find("DESCRIPTION:Bring the figures"), std::string::npos) << text;
    EXPECT_NE(text.find("America/New_York:20260610T090000"), std::string::npos) << text;
    auto day = eventsOfDay(berlin(6, 10, 12));
    ASSERT_EQ(std::count_if(day.begin(), day.end(),
                            [](const auto& event) { return event.title == "Review (moved)"; }),
              1);
    auto moved = eventTitled(day, "Review (moved)");
    EXPECT_EQ(moved->calendar, work);
    EXPECT_EQ(moved->startDate, berlin(6, 10, 15));

    // A series moves whole, from its first occurrence on, with its changed occurrences.
    first.create("BEGIN:VEVENT\r\nUID:standup\r\nSUMMARY:Standup\r\n"
                 "DTSTART;TZID=Europe/Berlin:20260601T090000\r\n"
                 "DTEND;TZID=Europe/Berlin:20260601T091500\r\nRRULE:FREQ=WEEKLY\r\nEND:VEVENT\r\n");
    auto late = eventTitled(eventsOfDay(berlin(6, 8, 12)), "Standup");
    ASSERT_TRUE(late);
    late->title = "Standup (late)";
    late->startDate = berlin(6, 8, 10);
    late->endDate = berlin(6, 8, 10, 15);
    ASSERT_FALSE(store->saveEvent(*late));
    EXPECT_NE(first.objectText("standup", "20260608T090000").find("SUMMARY:Standup (late)"),
              std::string::npos);
    auto third = eventTitled(eventsOfDay(berlin(6, 15, 12)), "Standup");
    ASSERT_TRUE(third);
    third->calendar = *work;
    ASSERT_FALSE(store->saveEvent(*third));
    EXPECT_EQ(first.objectText("standup"), "");
    EXPECT_NE(second.objectText("standup", "20260608T090000").find("SUMMARY:Standup (late)"),
              std::string::npos);
    std::vector<Date> starts;
    for (const auto& event : store->events(berlin(6, 1, 0), berlin(6, 30, 0))) {
        if (event.title == "Standup") {
            EXPECT_EQ(event.calendar, work);
            starts.push_back(event.startDate);
        }
    }
    std::sort(starts.begin(), starts.end());
    ASSERT_FALSE(starts.empty());
    EXPECT_EQ(starts.front(), berlin(6, 1, 9));

    auto list = defaultCalendar(CalendarEntityType::reminder);
    auto errands = knownCalendar(addLocalSource("Errands", E_SOURCE_EXTENSION_TASK_LIST));
    ASSERT_TRUE(errands);
    LibraryClient firstList(list.calendarIdentifier, E_CAL_CLIENT_SOURCE_TYPE_TASKS);
    firstList.create("BEGIN:VTODO\r\nUID:stamps\r\nSUMMARY:Stamps\r\nDESCRIPTION:Ten\r\n"
                     "CREATED:20260101T120000Z\r\nEND:VTODO\r\n");
    auto item = store->calendarItemWithIdentifier(list.calendarIdentifier + "#stamps");
    ASSERT_TRUE(item && std::holds_alternative<CalendarReminder>(*item));
    auto stamps = std::get<CalendarReminder>(*item);
    stamps.calendar = *errands;
    ASSERT_FALSE(store->saveReminder(stamps));
    EXPECT_EQ(stamps.calendarItemIdentifier, errands->calendarIdentifier + "#stamps");
    EXPECT_EQ(stamps.creationDate, Date::fromUnixTime(1767268800)); // 1 Jan 2026 12:00 UTC
    EXPECT_EQ(firstList.objectText("stamps"), "");
    LibraryClient secondList(errands->calendarIdentifier, E_CAL_CLIENT_SOURCE_TYPE_TASKS);
    EXPECT_NE(secondList.objectText("stamps").find("DESCRIPTION:Ten"), std::string::npos);
}

// Text over a megabyte is not written: such an item is refused with a clear error, and what the
// service had stays as it was.
TEST_F(DesktopCalendarStoreTest, AnItemTooLargeToSaveIsRefusedAndNothingIsLost) {
    const std::string huge(10 * 1024 * 1024, 'x');
    auto expectTooLarge = [](const std::optional<CalendarStoreError>& error) {
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, DesktopCalendarStore::itemTooLarge);
        EXPECT_EQ(error->localizedDescription,
                  "The item is too large to save: its text is over 1 MB.");
    };
    auto calendar = defaultCalendar(CalendarEntityType::event);
    CalendarEvent fresh;
    fresh.title = huge;
    fresh.startDate = berlin(7, 1, 9);
    fresh.endDate = berlin(7, 1, 10);
    fresh.calendar = calendar;
    expectTooLarge(store->saveEvent(fresh));
    EXPECT_FALSE(fresh.calendarItemIdentifier);
    EXPECT_TRUE(eventsOfDay(berlin(7, 1, 12)).empty());

    CalendarEvent kept;
    kept.title = "Dentist";
    kept.location = "Main Street";
    kept.startDate = berlin(7, 2, 9);
    kept.endDate = berlin(7, 2, 10);
    kept.calendar = calendar;
    ASSERT_FALSE(store->saveEvent(kept));
    auto edited = kept;
    edited.location = huge;
    expectTooLarge(store->saveEvent(edited));
    auto stored = eventTitled(eventsOfDay(berlin(7, 2, 12)), "Dentist");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->location, "Main Street");

    CalendarReminder reminder;
    reminder.title = huge;
    reminder.calendar = defaultCalendar(CalendarEntityType::reminder);
    expectTooLarge(store->saveReminder(reminder));
    EXPECT_FALSE(reminder.calendarItemIdentifier);
}

TEST_F(DesktopCalendarStoreTest, RemindersAreMadeCompletedAndRemovedInTheService) {
    auto list = defaultCalendar(CalendarEntityType::reminder);
    CalendarReminder reminder;
    reminder.title = "Pay rent";
    DateComponents due;
    due.year = 2026;
    due.month = 4;
    due.day = 30;
    reminder.dueDateComponents = due;
    reminder.priority = 1;
    reminder.calendar = list;
    ASSERT_FALSE(store->saveReminder(reminder));
    ASSERT_TRUE(reminder.calendarItemIdentifier);

    auto incomplete = incompleteReminders();
    auto found = std::find_if(incomplete.begin(), incomplete.end(), [&](const auto& each) {
        return each.calendarItemIdentifier == reminder.calendarItemIdentifier;
    });
    ASSERT_NE(found, incomplete.end());
    EXPECT_EQ(found->title, "Pay rent");
    EXPECT_EQ(found->dueDateComponents, due);
    EXPECT_EQ(found->priority, 1);
    EXPECT_FALSE(found->completed);
    EXPECT_TRUE(found->creationDate);

    auto item = store->calendarItemWithIdentifier(*reminder.calendarItemIdentifier);
    ASSERT_TRUE(item && std::holds_alternative<CalendarReminder>(*item));
    auto completed = std::get<CalendarReminder>(*item);
    completed.completed = true;
    completed.completionDate = Date::fromUnixTime(1777550400); // 30 Apr 2026 12:00 UTC
    ASSERT_FALSE(store->saveReminder(completed));
    incomplete = incompleteReminders();
    EXPECT_TRUE(std::none_of(incomplete.begin(), incomplete.end(), [&](const auto& each) {
        return each.calendarItemIdentifier == reminder.calendarItemIdentifier;
    }));
    LibraryClient other(list.calendarIdentifier, E_CAL_CLIENT_SOURCE_TYPE_TASKS);
    ASSERT_TRUE(other.isOpen());
    auto text = other.objectText(*reminder.calendarItemExternalIdentifier);
    EXPECT_NE(text.find("STATUS:COMPLETED"), std::string::npos) << text;
    EXPECT_NE(text.find("COMPLETED:20260430T120000Z"), std::string::npos) << text;
    EXPECT_NE(text.find("DUE;VALUE=DATE:20260430"), std::string::npos) << text;

    ASSERT_FALSE(store->removeReminder(completed));
    EXPECT_FALSE(store->calendarItemWithIdentifier(*reminder.calendarItemIdentifier));
    EXPECT_EQ(other.objectText(*reminder.calendarItemExternalIdentifier), "");
}

// A service that answers late holds no one up: the store is there at once, with access not yet
// determined and nothing to read, and an attempt that outlives its timeout gives up. Once the
// service answers, a waiting access request is granted and readers are told to read again.
TEST_F(DesktopCalendarStoreTest, ConnectingWaitsForNoOneAndTellsReadersOnceTheServiceAnswers) {
    // The library keeps one registry per process while anything holds it.
    store.reset();
    session->pauseRegistry();
    {
        std::promise<bool> gaveUp;
        auto impatient = DesktopCalendarStore::connectLater(
            [&](bool connected) { gaveUp.set_value(connected); }, 1, 120);
        auto answer = gaveUp.get_future();
        until([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
              "the impatient attempt giving up");
        EXPECT_FALSE(answer.get());
        EXPECT_EQ(impatient->authorizationStatus(CalendarEntityType::event),
                  CalendarAuthorizationStatus::denied);
        // Its thread ends once the attempt does.
        session->resumeRegistry();
    }
    session->pauseRegistry();

    std::promise<bool> outcome;
    std::promise<bool> granted;
    auto late = DesktopCalendarStore::connectLater(
        [&](bool connected) { outcome.set_value(connected); }, 120, 120);
    EXPECT_EQ(late->authorizationStatus(CalendarEntityType::event),
              CalendarAuthorizationStatus::notDetermined);
    EXPECT_TRUE(late->calendars(CalendarEntityType::event).empty());
    late->requestFullAccess(CalendarEntityType::reminder,
                            [&](bool answer, auto) { granted.set_value(answer); });
    auto before = changeCount;
    session->resumeRegistry();
    EXPECT_TRUE(testing::valueWithin(outcome.get_future(), "the late connection"));
    EXPECT_TRUE(testing::valueWithin(granted.get_future(), "the access answer"));
    until([&] { return changeCount > before; }, "the change told once connected");
    EXPECT_EQ(late->authorizationStatus(CalendarEntityType::reminder),
              CalendarAuthorizationStatus::fullAccess);
    EXPECT_FALSE(late->calendars(CalendarEntityType::event).empty());
}

// The service going away while the store is in use: readers are told, see no access and no
// calendars, writes fail; a store made while the service is missing is none. Nothing hangs.
TEST_F(DesktopCalendarStoreTest, AServiceThatStopsOrIsMissingMeansNoAccess) {
    auto calendar = defaultCalendar(CalendarEntityType::event);
    auto before = changeCount;
    session->stopService();
    until([&] { return changeCount > before; }, "the change told when the service went");
    EXPECT_EQ(store->authorizationStatus(CalendarEntityType::event),
              CalendarAuthorizationStatus::denied);
    EXPECT_EQ(store->authorizationStatus(CalendarEntityType::reminder),
              CalendarAuthorizationStatus::denied);
    EXPECT_TRUE(store->calendars(CalendarEntityType::event).empty());
    EXPECT_TRUE(store->events(berlin(4, 1, 0), berlin(5, 1, 0)).empty());
    CalendarEvent event;
    event.title = "Lost";
    event.startDate = berlin(4, 21, 9);
    event.endDate = berlin(4, 21, 10);
    event.calendar = calendar;
    EXPECT_TRUE(store->saveEvent(event));
    std::promise<bool> granted;
    store->requestFullAccess(CalendarEntityType::event,
                             [&](bool answer, auto) { granted.set_value(answer); });
    EXPECT_FALSE(testing::valueWithin(granted.get_future(), "the access answer"));

    EXPECT_FALSE(DesktopCalendarStore::connect(120, 120));

    ASSERT_TRUE(session->startService());
    until(
        [&] {
            return store->authorizationStatus(CalendarEntityType::event) ==
                   CalendarAuthorizationStatus::fullAccess;
        },
        "access again once the service is back");
    // The factory may answer a moment before it has the registry's sources.
    until([&] { return !store->calendars(CalendarEntityType::event).empty(); },
          "the calendars again once the service is back");
}

// Every other test here reaches the service through the module this build wrote. Without it, no
// service is made and the reason is logged once.
TEST(DesktopCalendarModuleTest, AMissingModuleMakesNoServiceAndSaysWhyOnce) {
    testing::LogCapture log;
    EXPECT_FALSE(loadDesktopCalendarModule({"/nonexistent/tarvello-desktop-calendar.so", ""}));
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_NE(lines[0].find("the calendar module cannot be loaded"), std::string::npos);
    EXPECT_NE(lines[0].find("/nonexistent/tarvello-desktop-calendar.so"), std::string::npos);
}

} // namespace
} // namespace tarvello::platform
