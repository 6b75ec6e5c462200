#include "platform/sim/SimulatedCalendarStore.h"

#include "platform/core/NotificationCenter.h"
#include "platform/sim/Scenario.h"
#include "platform/text/CurrentLocale.h"
#include "platform/text/ISO8601.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tarvello::platform;

namespace {

Date utc(const char* text) {
    return *dateFromISO8601(text);
}

const StoreCalendar work{"work", "Work", true};

class SimulatedCalendarStoreTest : public ::testing::Test {
protected:
    SimulatedCalendarStoreTest() {
        sim->addCalendar({CalendarEntityType::event, work, true});
        sim->addCalendar({CalendarEntityType::event, {"holidays", "Holidays", false}, false});
        sim->addCalendar({CalendarEntityType::reminder, {"errands", "Errands", true}, true});
        sim->setAuthorizationStatus(CalendarEntityType::event,
                                    CalendarAuthorizationStatus::fullAccess);
        sim->setAuthorizationStatus(CalendarEntityType::reminder,
                                    CalendarAuthorizationStatus::fullAccess);
    }

    static CalendarEvent event(const char* start, const char* end,
                               std::optional<RecurrenceFrequency> repeats = std::nullopt) {
        CalendarEvent event;
        event.title = "Event";
        event.startDate = utc(start);
        event.endDate = utc(end);
        event.calendar = work;
        if (repeats) {
            event.recurrenceRules = {{*repeats, 1}};
        }
        return event;
    }

    std::vector<Date> starts(const char* from, const char* to) {
        std::vector<Date> result;
        for (const auto& occurrence : sim->events(utc(from), utc(to))) {
            result.push_back(occurrence.startDate);
        }
        return result;
    }

    tarvello::testing::TestEnvironment env;
    ScopedTimeZoneOverride zone{"Europe/Berlin"};
    std::shared_ptr<SimulatedCalendarStore> sim = SimulatedCalendarStore::make();
};

TEST_F(SimulatedCalendarStoreTest, RepeatingEventsExpandIntoOccurrencesOfTheRange) {
    // Daily at 09:00 in Berlin across the clock change of 29 March.
    sim->addEvent(
        event("2026-03-27T08:00:00Z", "2026-03-27T08:30:00Z", RecurrenceFrequency::daily));
    EXPECT_EQ(starts("2026-03-28T00:00:00Z", "2026-03-31T00:00:00Z"),
              (std::vector<Date>{utc("2026-03-28T08:00:00Z"), utc("2026-03-29T07:00:00Z"),
                                 utc("2026-03-30T07:00:00Z")}));

    auto fresh = SimulatedCalendarStore::make();
    fresh->addCalendar({CalendarEntityType::event, work, true});
    fresh->setAuthorizationStatus(CalendarEntityType::event, 3);
    // Monthly from 31 January keeps to the end of shorter months.
    fresh->addEvent(
        event("2026-01-31T11:00:00Z", "2026-01-31T12:00:00Z", RecurrenceFrequency::monthly));
    // Yearly, started long ago: the query still finds this year's occurrence.
    fresh->addEvent(
        event("1990-04-10T10:00:00Z", "1990-04-10T11:00:00Z", RecurrenceFrequency::yearly));
    std::vector<Date> found;
    for (const auto& occurrence :
         fresh->events(utc("2026-02-01T00:00:00Z"), utc("2026-04-30T00:00:00Z"))) {
        found.push_back(occurrence.startDate);
        EXPECT_EQ(occurrence.occurrenceDate, occurrence.startDate);
        EXPECT_EQ(occurrence.endDate.secondsSince(occurrence.startDate), 3600);
    }
    EXPECT_EQ(found, (std::vector<Date>{utc("2026-02-28T11:00:00Z"), utc("2026-03-31T10:00:00Z"),
                                        utc("2026-04-10T10:00:00Z")}));
}

TEST_F(SimulatedCalendarStoreTest, RangesIncludeOverlapsAndExcludeTheEnd) {
    sim->addEvent(event("2026-04-20T22:00:00Z", "2026-04-21T00:30:00Z")); // reaches in
    sim->addEvent(event("2026-04-21T23:59:00Z", "2026-04-22T01:00:00Z")); // starts inside
    sim->addEvent(event("2026-04-22T00:00:00Z", "2026-04-22T01:00:00Z")); // starts at the end
    sim->addEvent(event("2026-04-20T23:00:00Z", "2026-04-21T00:00:00Z")); // ends at the start
    EXPECT_EQ(starts("2026-04-21T00:00:00Z", "2026-04-22T00:00:00Z"),
              (std::vector<Date>{utc("2026-04-20T22:00:00Z"), utc("2026-04-21T23:59:00Z")}));
}

TEST_F(SimulatedCalendarStoreTest, RemovingOneOccurrenceLeavesTheOthers) {
    auto series = sim->addEvent(
        event("2026-04-20T07:00:00Z", "2026-04-20T08:00:00Z", RecurrenceFrequency::daily));
    auto occurrences = sim->events(utc("2026-04-21T00:00:00Z"), utc("2026-04-22T00:00:00Z"));
    ASSERT_EQ(occurrences.size(), 1u);
    EXPECT_EQ(sim->removeEvent(occurrences[0]), std::nullopt);
    EXPECT_EQ(starts("2026-04-20T00:00:00Z", "2026-04-23T00:00:00Z"),
              (std::vector<Date>{utc("2026-04-20T07:00:00Z"), utc("2026-04-22T07:00:00Z")}));

    auto single = sim->addEvent(event("2026-04-25T07:00:00Z", "2026-04-25T08:00:00Z"));
    EXPECT_EQ(sim->removeEvent(single), std::nullopt);
    EXPECT_EQ(sim->storedEvents().size(), 1u);
    auto again = sim->removeEvent(single);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->code, SimulatedCalendarStore::itemNotFound);
}

TEST_F(SimulatedCalendarStoreTest, WritesPostTheChangeNotificationOnALaterMainTurn) {
    int posted = 0;
    auto observer = NotificationCenter::defaultCenter().addObserver(
        CalendarStore::changedNotification, [&](const Notification& notification) {
            EXPECT_TRUE(MainQueue::isMainThread());
            EXPECT_EQ(notification.object, sim.get());
            ++posted;
        });
    auto saved = event("2026-04-21T07:00:00Z", "2026-04-21T08:00:00Z");
    EXPECT_EQ(sim->saveEvent(saved), std::nullopt);
    EXPECT_TRUE(saved.eventIdentifier && saved.calendarItemIdentifier &&
                saved.calendarItemExternalIdentifier);
    EXPECT_EQ(posted, 0);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(posted, 1);

    auto readOnly = event("2026-04-21T07:00:00Z", "2026-04-21T08:00:00Z");
    readOnly.calendar = StoreCalendar{"holidays", "Holidays", false};
    EXPECT_EQ(sim->saveEvent(readOnly)->code, SimulatedCalendarStore::calendarReadOnly);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(posted, 1);

    sim->postChangeNotification();
    env.scheduler().runUntilIdle();
    EXPECT_EQ(posted, 2);
}

TEST_F(SimulatedCalendarStoreTest, AccessDecidesWhatCanBeReadAndWritten) {
    sim->addEvent(event("2026-04-21T07:00:00Z", "2026-04-21T08:00:00Z"));
    sim->setAuthorizationStatus(CalendarEntityType::event, CalendarAuthorizationStatus::writeOnly);
    EXPECT_TRUE(sim->events(utc("2026-04-01T00:00:00Z"), utc("2026-05-01T00:00:00Z")).empty());
    auto created = event("2026-04-22T07:00:00Z", "2026-04-22T08:00:00Z");
    EXPECT_EQ(sim->saveEvent(created), std::nullopt);
    EXPECT_EQ(sim->removeEvent(created)->code, SimulatedCalendarStore::notAuthorized);

    sim->setAuthorizationStatus(CalendarEntityType::event, CalendarAuthorizationStatus::denied);
    EXPECT_EQ(sim->saveEvent(created)->code, SimulatedCalendarStore::notAuthorized);

    CalendarReminder reminder;
    reminder.calendar = StoreCalendar{"errands", "Errands", true};
    sim->setAuthorizationStatus(CalendarEntityType::reminder,
                                CalendarAuthorizationStatus::writeOnly);
    EXPECT_EQ(sim->saveReminder(reminder)->code, SimulatedCalendarStore::notAuthorized);
    sim->setAuthorizationStatus(CalendarEntityType::reminder,
                                CalendarAuthorizationStatus::fullAccess);
    reminder.calendar = StoreCalendar{"work", "Work", true}; // an event calendar
    EXPECT_EQ(sim->saveReminder(reminder)->code, SimulatedCalendarStore::noCalendar);
    reminder.calendar.reset();
    EXPECT_EQ(sim->saveReminder(reminder)->code, SimulatedCalendarStore::noCalendar);

    sim->setWriteError(CalendarStoreError{"disk", 28, "Full."});
    reminder.calendar = StoreCalendar{"errands", "Errands", true};
    EXPECT_EQ(sim->saveReminder(reminder)->localizedDescription, "Full.");
}

TEST_F(SimulatedCalendarStoreTest, LookupsUseTheExactIdentifier) {
    CalendarReminder prefixed;
    prefixed.calendar = StoreCalendar{"errands", "Errands", true};
    prefixed.calendarItemIdentifier = "x-apple-reminder://R";
    sim->addReminder(prefixed);
    auto stored = sim->addEvent(event("2026-04-21T07:00:00Z", "2026-04-21T08:00:00Z"));

    EXPECT_TRUE(sim->calendarItemWithIdentifier("x-apple-reminder://R"));
    EXPECT_FALSE(sim->calendarItemWithIdentifier("R"));
    auto item = sim->calendarItemWithIdentifier(*stored.calendarItemIdentifier);
    ASSERT_TRUE(item && std::holds_alternative<CalendarEvent>(*item));
    EXPECT_TRUE(sim->eventWithIdentifier(*stored.eventIdentifier));
    EXPECT_FALSE(sim->eventWithIdentifier(*stored.calendarItemIdentifier));
    EXPECT_EQ(sim->calendarWithIdentifier("holidays"),
              (StoreCalendar{"holidays", "Holidays", false}));
    EXPECT_EQ(sim->defaultCalendar(CalendarEntityType::event), work);
}

TEST_F(SimulatedCalendarStoreTest, PromptsAnswerAsScriptedOnTheirThread) {
    sim->setAuthorizationStatus(CalendarEntityType::event, 0);
    sim->setPromptScript(CalendarEntityType::event, {.resultingStatus = 4,
                                                     .granted = false,
                                                     .delay = 3,
                                                     .thread = CalendarCallbackThread::main,
                                                     .answers = 1});
    std::vector<std::pair<bool, std::int64_t>> answers;
    sim->requestFullAccess(
        CalendarEntityType::event, [&](bool granted, std::optional<CalendarStoreError> error) {
            EXPECT_TRUE(MainQueue::isMainThread());
            EXPECT_FALSE(error);
            answers.push_back({granted, sim->authorizationStatus(CalendarEntityType::event)});
        });
    env.scheduler().advance(2.9);
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(sim->authorizationStatus(CalendarEntityType::event), 0);
    env.scheduler().advance(0.1);
    EXPECT_EQ(answers, (std::vector<std::pair<bool, std::int64_t>>{{false, 4}}));
    EXPECT_EQ(sim->accessRequestCount(CalendarEntityType::event), 1);
}

TEST_F(SimulatedCalendarStoreTest, TheReminderFetchAnswersIncompleteRemindersOrNothing) {
    CalendarReminder open;
    open.title = "Open";
    open.calendar = StoreCalendar{"errands", "Errands", true};
    auto done = open;
    done.title = "Done";
    done.completed = true;
    sim->addReminder(open);
    sim->addReminder(done);

    std::vector<std::optional<std::vector<CalendarReminder>>> answers;
    auto record = [&](std::optional<std::vector<CalendarReminder>> reminders) {
        EXPECT_FALSE(MainQueue::isMainThread());
        answers.push_back(std::move(reminders));
    };
    sim->fetchIncompleteReminders(record);
    sim->setReminderFetchScript({.answersNothing = true, .answers = 2});
    sim->fetchIncompleteReminders(record);
    env.scheduler().runUntilIdle();
    ASSERT_EQ(answers.size(), 3u);
    ASSERT_TRUE(answers[0]);
    ASSERT_EQ(answers[0]->size(), 1u);
    EXPECT_EQ(answers[0]->at(0).title, "Open");
    EXPECT_FALSE(answers[1]);
    EXPECT_FALSE(answers[2]);
    EXPECT_EQ(sim->reminderFetchCount(), 2);
}

TEST_F(SimulatedCalendarStoreTest, AScenarioSectionFillsTheStore) {
    std::string error;
    auto scenario = Scenario::parse(R"({
        "calendarStore": {
            "access": {"events": 3, "reminders": 4},
            "prompts": {"reminders": {"status": 3, "delay": 0.5, "thread": "main"}},
            "calendars": [
                {"type": "event", "identifier": "work", "title": "Work", "default": true},
                {"type": "event", "identifier": "  ", "title": "Blank"},
                {"type": "reminder", "identifier": "errands", "title": "Errands", "writable": false}
            ],
            "events": [{"calendar": "work", "title": "Standup", "start": "2026-04-21T07:00:00Z",
                        "end": "2026-04-21T07:15:00Z", "repeats": "weekly",
                        "externalIdentifier": "X", "eventIdentifier": "E", "itemIdentifier": "I"}],
            "reminders": [{"list": "errands", "title": "Milk", "priority": 1,
                           "due": {"year": 2026, "month": 4, "day": 22},
                           "itemIdentifier": "x-apple-reminder://M"}],
            "reminderFetch": {"answersNothing": true}
        }
    })",
                                    error);
    ASSERT_TRUE(scenario) << error;
    ASSERT_TRUE(scenario->calendarStore);
    auto store = SimulatedCalendarStore::make(*scenario->calendarStore);
    EXPECT_EQ(store->authorizationStatus(CalendarEntityType::reminder), 4);
    EXPECT_EQ(store->calendars(CalendarEntityType::event).size(), 2u);
    EXPECT_EQ(store->defaultCalendar(CalendarEntityType::event)->title, "Work");
    EXPECT_EQ(store->events(utc("2026-04-27T00:00:00Z"), utc("2026-04-29T00:00:00Z"))
                  .at(0)
                  .eventIdentifier,
              "E");
    EXPECT_EQ(store->storedReminders().at(0).dueDateComponents,
              (DateComponents{.year = 2026, .month = 4, .day = 22}));
}

TEST_F(SimulatedCalendarStoreTest, ScenarioSectionsThatDoNotFitSayWhere) {
    struct Case {
        const char* section;
        const char* error;
    };
    const Case cases[] = {
        {R"({"colour": 1})", "calendarStore.colour: unknown key"},
        {R"({"access": {"events": "full"}})",
         "calendarStore.access.events: expected a whole number"},
        {R"({"calendars": [{"type": "task", "identifier": "a"}]})",
         "calendarStore.calendars[0].type: expected \"event\" or \"reminder\""},
        {R"({"calendars": [{"type": "event", "identifier": "a"}, {"type": "reminder", "identifier": "a"}]})",
         "calendarStore.calendars[1]: another calendar has the identifier \"a\""},
        {R"({"calendars": [{"type": "event", "identifier": "a"}],
             "events": [{"calendar": "b", "start": "2026-04-21T07:00:00Z"}]})",
         "calendarStore.events[0].calendar: \"b\" is not one of the event calendars"},
        {R"({"calendars": [{"type": "event", "identifier": "a"}],
             "events": [{"calendar": "a", "start": "tomorrow"}]})",
         "calendarStore.events[0].start: expected an ISO 8601 date"},
        {R"({"calendars": [{"type": "event", "identifier": "a"}],
             "events": [{"calendar": "a", "start": "2026-04-21T07:00:00Z", "end": "2026-04-21T06:00:00Z"}]})",
         "calendarStore.events[0].end: expected a date not before the start"},
        {R"({"calendars": [{"type": "reminder", "identifier": "a"}],
             "reminders": [{"list": "a", "due": {"month": 13}}]})",
         "calendarStore.reminders[0].due.month: expected a whole number from 1 to 12"},
        {R"({"prompts": {"events": {"delay": -1}}})",
         "calendarStore.prompts.events.delay: expected a number of seconds, 0 or more"},
    };
    for (const auto& c : cases) {
        std::string error;
        auto scenario =
            Scenario::parse(std::string(R"({"calendarStore": )") + c.section + "}", error);
        EXPECT_FALSE(scenario) << c.section;
        EXPECT_EQ(error, c.error);
    }
}

} // namespace
