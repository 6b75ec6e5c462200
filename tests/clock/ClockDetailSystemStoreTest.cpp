#include "clock/ClockStoreFixture.h"

#include <gtest/gtest.h>

using namespace tarvello;
using platform::CalendarEntityType;
using platform::CalendarEvent;
using platform::CalendarReminder;
using platform::Date;
using Kind = ClockDetailCreationKind;
using Timing = ClockDetailCreationTiming;
using Recurrence = ClockDetailCreationRecurrence;
using DeletionKind = ClockDetailPlanItemDeletionKind;

namespace {

class ClockDetailSystemStoreTest : public tarvello::testing::ClockStoreFixture {
protected:
    using CreationResult =
        ClockDetailSystemStore::Result<std::optional<std::string>, ClockDetailCreationError>;
    using ContextResult =
        ClockDetailSystemStore::Result<ClockDetailCreationContext, ClockDetailCreationError>;

    CreationResult create(ClockDetailCreationDraft draft) {
        std::optional<CreationResult> result;
        store->createItem(draft, [&](CreationResult answer) { result = std::move(answer); });
        settle();
        return result.value();
    }

    ContextResult context(Kind kind, Date selected, Date now) {
        std::optional<ContextResult> result;
        store->makeCreationContext(kind, selected, now,
                                   [&](ContextResult answer) { result = std::move(answer); });
        settle();
        return result.value();
    }

    std::optional<ClockDetailPlanItemDeletionError>
    remove(ClockDetailPlanItemDeletionRequest request) {
        std::optional<std::optional<ClockDetailPlanItemDeletionError>> result;
        store->deletePlanItem(request, [&](auto answer) { result = answer; });
        settle();
        return result.value();
    }

    std::optional<ClockDetailReminderOperationError>
    complete(std::vector<std::string> identifiers) {
        std::optional<std::optional<ClockDetailReminderOperationError>> result;
        store->completeReminder(identifiers, [&](auto answer) { result = answer; });
        settle();
        return result.value();
    }

    static ClockDetailCreationDraft draft(Kind kind, Timing timing,
                                          Recurrence recurrence = Recurrence::none) {
        ClockDetailCreationDraft draft;
        draft.kind = kind;
        draft.title = "Plan";
        draft.startDate = utc("2026-04-21T08:00:00Z");
        draft.timing = timing;
        draft.recurrence = recurrence;
        return draft;
    }

    CalendarEvent addEvent(const char* start, const char* end, std::string identifier,
                           bool daily = false) {
        CalendarEvent event;
        event.title = "Event";
        event.startDate = utc(start);
        event.endDate = utc(end);
        event.calendar = platform::StoreCalendar{"work", "Work", true};
        event.calendarItemExternalIdentifier = identifier;
        if (daily) {
            event.recurrenceRules = {{platform::RecurrenceFrequency::daily, 1}};
        }
        return sim->addEvent(event);
    }
};

TEST_F(ClockDetailSystemStoreTest, NewItemsStartAtTheNextHourTodayAndAtNineOnOtherDays) {
    platform::GregorianCalendar berlin("Europe/Berlin", "en_US");
    struct Case {
        const char* selected;
        const char* now;
        const char* start;
    };
    const Case cases[] = {
        {"2026-04-21T10:00:00Z", "2026-04-21T12:20:00Z", "2026-04-21T13:00:00Z"},
        {"2026-04-21T10:00:00Z", "2026-04-21T12:00:00Z", "2026-04-21T13:00:00Z"},
        {"2026-04-21T10:00:00Z", "2026-04-21T21:10:00Z", "2026-04-21T22:00:00Z"},
        {"2026-04-21T22:30:00Z", "2026-04-21T12:20:00Z", "2026-04-22T07:00:00Z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            ClockDetailSystemStore::defaultCreationStartDate(utc(c.selected), utc(c.now), berlin),
            utc(c.start))
            << c.now;
    }

    grantAll();
    addCalendar(CalendarEntityType::event, "work", "Work", true, true);
    addCalendar(CalendarEntityType::reminder, "errands", "Errands");
    auto event = context(Kind::event, utc("2026-04-22T07:00:00Z"), utc("2026-04-21T12:20:00Z"));
    auto* eventContext = std::get_if<ClockDetailCreationContext>(&event);
    ASSERT_TRUE(eventContext);
    EXPECT_EQ(eventContext->startDate, utc("2026-04-22T07:00:00Z"));
    EXPECT_EQ(eventContext->endDate, utc("2026-04-22T08:00:00Z"));
    EXPECT_EQ(eventContext->calendarOptions, (std::vector<ClockDetailWritableCalendarOption>{
                                                 {"work", "event:work", "Work", true}}));

    auto task = context(Kind::task, utc("2026-04-21T10:00:00Z"), utc("2026-04-21T12:20:00Z"));
    auto* taskContext = std::get_if<ClockDetailCreationContext>(&task);
    ASSERT_TRUE(taskContext);
    EXPECT_EQ(taskContext->startDate, utc("2026-04-21T13:00:00Z"));
    EXPECT_EQ(taskContext->endDate, std::nullopt);
    EXPECT_EQ(taskContext->calendarOptions.size(), 1u);
}

TEST_F(ClockDetailSystemStoreTest, CreationFailuresComeInTheirOrderWithTheirTexts) {
    auto errorText = [](const CreationResult& result) {
        auto* error = std::get_if<ClockDetailCreationError>(&result);
        return error ? error->errorDescription() : std::string("saved");
    };
    // Denied with no writable list: access wins.
    sim->setAuthorizationStatus(CalendarEntityType::reminder, 2);
    EXPECT_EQ(errorText(create(draft(Kind::task, Timing::allDay))),
              "The desktop's calendar service does not answer.");
    EXPECT_EQ(errorText(create(draft(Kind::event, Timing::dateOnly))),
              "The desktop's calendar service does not answer.");

    grantAll();
    addCalendar(CalendarEntityType::event, "holidays", "Holidays", false);
    EXPECT_EQ(errorText(create(draft(Kind::event, Timing::dateOnly))),
              "No writable Calendar list is available.");
    EXPECT_EQ(errorText(create(draft(Kind::task, Timing::timed))),
              "No writable Reminders list is available.");

    addCalendar(CalendarEntityType::event, "work", "Work");
    addCalendar(CalendarEntityType::reminder, "errands", "Errands");
    const auto invalid = "The new item could not be created from the current form values.";
    EXPECT_EQ(errorText(create(draft(Kind::event, Timing::dateOnly))), invalid);
    EXPECT_EQ(errorText(create(draft(Kind::event, Timing::undated))), invalid);
    EXPECT_EQ(errorText(create(draft(Kind::task, Timing::allDay))), invalid);
    EXPECT_EQ(errorText(create(draft(Kind::task, Timing::undated, Recurrence::daily))), invalid);
    EXPECT_TRUE(sim->storedReminders().empty());

    sim->setWriteError(platform::CalendarStoreError{"disk", 28, "The disk is full."});
    EXPECT_EQ(errorText(create(draft(Kind::event, Timing::timed))),
              "Could not save the new event: The disk is full.");
    EXPECT_EQ(errorText(create(draft(Kind::task, Timing::timed))),
              "Could not save the new reminder: The disk is full.");

    // A context is refused the same way, after the prompt where one is due.
    sim->setAuthorizationStatus(CalendarEntityType::reminder, 1);
    auto denied = context(Kind::task, utc("2026-04-21T10:00:00Z"), utc("2026-04-21T10:00:00Z"));
    ASSERT_TRUE(std::holds_alternative<ClockDetailCreationError>(denied));
    EXPECT_EQ(std::get<ClockDetailCreationError>(denied).errorDescription(),
              "The desktop's calendar service does not answer.");
    EXPECT_EQ(sim->accessRequestCount(CalendarEntityType::reminder), 0);
}

TEST_F(ClockDetailSystemStoreTest, WriteOnlyAccessCreatesEventsButCannotDeleteThem) {
    sim->setAuthorizationStatus(CalendarEntityType::event, 4);
    addCalendar(CalendarEntityType::event, "work", "Work");
    auto created = create(draft(Kind::event, Timing::timed));
    EXPECT_EQ(std::get<std::optional<std::string>>(created), "event:work");
    auto saved = sim->storedEvents().at(0);
    EXPECT_EQ(saved.endDate, utc("2026-04-21T09:00:00Z"));

    auto failure = remove({DeletionKind::event, {*saved.eventIdentifier}, std::nullopt});
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->errorDescription(), "The desktop's calendar service does not answer.");
    EXPECT_EQ(sim->storedEvents().size(), 1u);
}

TEST_F(ClockDetailSystemStoreTest, AnUnknownOrReadOnlyCalendarFallsBackAndTheIdNamesTheOneUsed) {
    grantAll();
    addCalendar(CalendarEntityType::event, "locked", "Locked", false);
    addCalendar(CalendarEntityType::event, " first ", "First");
    addCalendar(CalendarEntityType::event, "home", "Home", true, true);

    auto withCalendar = [&](std::optional<std::string> identifier) {
        auto request = draft(Kind::event, Timing::allDay);
        request.calendarIdentifier = std::move(identifier);
        return std::get<std::optional<std::string>>(create(request));
    };
    EXPECT_EQ(withCalendar("missing"), "event:home");
    EXPECT_EQ(withCalendar("locked"), "event:home");
    EXPECT_EQ(withCalendar(" first "), "event:first");
    EXPECT_EQ(sim->storedEvents().back().calendar->calendarIdentifier, " first ");

    // Without a writable default, the first calendar that allows changes.
    auto fallback = platform::SimulatedCalendarStore::make();
    platform::ScopedCalendarStore other(fallback);
    fallback->setAuthorizationStatus(CalendarEntityType::event, 3);
    fallback->addCalendar({CalendarEntityType::event, {"locked", "Locked", false}, true});
    fallback->addCalendar({CalendarEntityType::event, {"second", "Second", true}, false});
    EXPECT_EQ(withCalendar(std::nullopt), "event:second");
}

TEST_F(ClockDetailSystemStoreTest, TitlesTimingsAndRepetitionAreSaved) {
    grantAll();
    addCalendar(CalendarEntityType::event, "work", "Work");
    addCalendar(CalendarEntityType::reminder, "errands", "Errands", true, true);

    auto blank = draft(Kind::event, Timing::allDay, Recurrence::monthly);
    blank.title = " \n\t ";
    create(blank);
    auto event = sim->storedEvents().at(0);
    EXPECT_EQ(event.title, "New Event");
    EXPECT_TRUE(event.isAllDay);
    EXPECT_EQ(event.startDate, utc("2026-04-20T22:00:00Z"));
    EXPECT_EQ(event.endDate, utc("2026-04-21T22:00:00Z"));
    EXPECT_EQ(event.recurrenceRules,
              (std::vector<platform::RecurrenceRule>{{platform::RecurrenceFrequency::monthly, 1}}));

    auto longTitle = draft(Kind::task, Timing::undated);
    longTitle.title = std::string(100, 'a') + "\n\n" + std::string(100, 'b');
    EXPECT_EQ(std::get<std::optional<std::string>>(create(longTitle)), "reminder:errands");
    auto undated = sim->storedReminders().at(0);
    EXPECT_EQ(undated.title, std::string(100, 'a') + " " + std::string(19, 'b'));
    EXPECT_EQ(undated.dueDateComponents, std::nullopt);
    EXPECT_EQ(undated.startDateComponents, std::nullopt);

    auto blankReminder = draft(Kind::task, Timing::timed, Recurrence::weekly);
    blankReminder.title = "";
    create(blankReminder);
    auto timed = sim->storedReminders().at(1);
    EXPECT_EQ(timed.title, "New Reminder");
    ASSERT_TRUE(timed.dueDateComponents);
    EXPECT_EQ(timed.dueDateComponents->hour, 10);
    EXPECT_EQ(timed.dueDateComponents->timeZone, "Europe/Berlin");
    EXPECT_EQ(timed.recurrenceRules.size(), 1u);
}

TEST_F(ClockDetailSystemStoreTest, CompletingMatchesPrefixedAndBareIdentifiers) {
    grantAll();
    addCalendar(CalendarEntityType::reminder, "errands", "Errands");
    CalendarReminder prefixedOnly;
    prefixedOnly.calendarItemIdentifier = "x-apple-reminder://R1";
    prefixedOnly.calendar = platform::StoreCalendar{"errands", "Errands", true};
    CalendarReminder bareOnly = prefixedOnly;
    bareOnly.calendarItemIdentifier = "R2";
    sim->addReminder(prefixedOnly);
    sim->addReminder(bareOnly);

    env.scheduler().setWallClock(utc("2026-04-21T12:00:00Z"));
    EXPECT_EQ(complete({"R1"}), std::nullopt);
    EXPECT_EQ(complete({" ", "x-apple-reminder://R2"}), std::nullopt);
    for (const auto& reminder : sim->storedReminders()) {
        EXPECT_TRUE(reminder.completed);
        EXPECT_EQ(reminder.completionDate, utc("2026-04-21T12:00:00Z"));
    }

    EXPECT_EQ(complete({"R3"})->errorDescription(), "The selected reminder could not be found.");
    sim->setWriteError(platform::CalendarStoreError{"disk", 1, "Busy."});
    EXPECT_EQ(complete({"R1"})->errorDescription(), "Could not update the reminder: Busy.");
    sim->setAuthorizationStatus(CalendarEntityType::reminder, 4);
    EXPECT_EQ(complete({"R1"})->errorDescription(),
              "The desktop's calendar service does not answer.");
}

TEST_F(ClockDetailSystemStoreTest, DeletingAnOccurrenceRemovesOneDayOnly) {
    grantAll();
    addCalendar(CalendarEntityType::event, "work", "Work");
    auto series = addEvent("2026-04-20T07:00:00Z", "2026-04-20T07:30:00Z", "S", true);

    EXPECT_EQ(remove({DeletionKind::event, {"S"}, utc("2026-04-22T07:00:00Z")}), std::nullopt);
    EXPECT_EQ(sim->removedOccurrences(*series.calendarItemIdentifier),
              std::set<Date>{utc("2026-04-22T07:00:00Z")});
    EXPECT_EQ(sim->events(utc("2026-04-20T00:00:00Z"), utc("2026-04-24T00:00:00Z")).size(), 3u);

    // Without the day a repeating event is never deleted as a whole.
    auto failure = remove({DeletionKind::event, {"S", *series.eventIdentifier}, std::nullopt});
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->errorDescription(), "The selected event could not be found.");
    EXPECT_EQ(sim->storedEvents().size(), 1u);
}

TEST_F(ClockDetailSystemStoreTest, TheOccurrenceNearestToTheShownStartIsDeleted) {
    grantAll();
    addCalendar(CalendarEntityType::event, "work", "Work");
    addEvent("2026-04-21T07:00:00Z", "2026-04-21T08:00:00Z", "shared"); // 09:00
    addEvent("2026-04-21T13:00:00Z", "2026-04-21T14:00:00Z", "shared"); // 15:00

    EXPECT_EQ(remove({DeletionKind::event, {"shared"}, utc("2026-04-21T12:00:00Z")}), std::nullopt);
    auto left = sim->storedEvents();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].startDate, utc("2026-04-21T07:00:00Z"));

    // A single event goes by its identifier alone.
    EXPECT_EQ(remove({DeletionKind::event, {"x", *left[0].eventIdentifier}, std::nullopt}),
              std::nullopt);
    EXPECT_TRUE(sim->storedEvents().empty());
}

TEST_F(ClockDetailSystemStoreTest, DeletionFailuresAndReminders) {
    grantAll();
    addCalendar(CalendarEntityType::reminder, "errands", "Errands");
    CalendarReminder milk;
    milk.calendarItemIdentifier = "M";
    milk.calendar = platform::StoreCalendar{"errands", "Errands", true};
    sim->addReminder(milk);

    EXPECT_EQ(remove({DeletionKind::reminder, {"nothing"}, std::nullopt})->errorDescription(),
              "The selected reminder could not be found.");
    sim->setWriteError(platform::CalendarStoreError{"disk", 1, "Locked."});
    EXPECT_EQ(remove({DeletionKind::reminder, {"x-apple-reminder://M"}, std::nullopt})
                  ->errorDescription(),
              "Could not delete the reminder: Locked.");
    sim->setWriteError(std::nullopt);
    EXPECT_EQ(remove({DeletionKind::reminder, {"x-apple-reminder://M"}, std::nullopt}),
              std::nullopt);
    EXPECT_TRUE(sim->storedReminders().empty());
    sim->setAuthorizationStatus(CalendarEntityType::reminder, 2);
    EXPECT_EQ(remove({DeletionKind::reminder, {"M"}, std::nullopt})->errorDescription(),
              "The desktop's calendar service does not answer.");
}

TEST_F(ClockDetailSystemStoreTest, AccessRequestsAskLogAndRecord) {
    std::vector<std::int64_t> answers;
    auto record = [&](std::int64_t status) { answers.push_back(status); };

    // Full access to events is asked for again; denied is answered at once, silently.
    sim->setAuthorizationStatus(CalendarEntityType::event, 3);
    store->requestEventsAccessIfNeeded(record);
    settle();
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(
        env.log().lines(),
        (std::vector<std::string>{
            "[ClockDetail] Requesting calendar full access from status 3",
            "[ClockDetail] Calendar full access request completed [granted=true, status=3]"}));

    env.log().clear();
    sim->setAuthorizationStatus(CalendarEntityType::event, 2);
    store->requestEventsAccessIfNeeded(record);
    sim->setAuthorizationStatus(CalendarEntityType::reminder, 3);
    store->requestRemindersAccessIfNeeded(record);
    settle();
    EXPECT_TRUE(env.log().lines().empty());
    EXPECT_EQ(sim->accessRequestCount(CalendarEntityType::event), 1);
    EXPECT_EQ(sim->accessRequestCount(CalendarEntityType::reminder), 0);

    // A prompt that ends in write-only access, and one that fails.
    sim->setAuthorizationStatus(CalendarEntityType::event, 0);
    sim->setPromptScript(CalendarEntityType::event, {.resultingStatus = 4, .granted = false});
    store->requestEventsAccessIfNeeded(record);
    settle();
    sim->setAuthorizationStatus(CalendarEntityType::reminder, 0);
    sim->setPromptScript(CalendarEntityType::reminder,
                         {.resultingStatus = 2,
                          .granted = false,
                          .error = platform::CalendarStoreError{"com.example.store", 7, "No."}});
    store->requestRemindersAccessIfNeeded(record);
    settle();

    EXPECT_EQ(answers, (std::vector<std::int64_t>{3, 2, 3, 4, 2}));
    EXPECT_TRUE(env.log().contains(
        "[ClockDetail] Calendar full access request completed [granted=false, status=4]"));
    EXPECT_TRUE(env.log().contains("[ClockDetail] Requesting reminders full access from status 0"));
    EXPECT_TRUE(env.log().contains(
        "[ClockDetail] Reminders full access request failed: No. [granted=false, status=2]"));
    EXPECT_EQ(telemetry(),
              (std::vector<DebugTelemetryEvent>{
                  {"permission_error", "calendar", "restricted", "write_only_access"},
                  {"permission_error", "reminder", "prompt_failed", "com.example.store.7"}}));
}

TEST_F(ClockDetailSystemStoreTest, ABackgroundPromptAnswerResumesTheOperationOnce) {
    sim->setPromptScript(CalendarEntityType::event,
                         {.resultingStatus = 3, .delay = 2, .answers = 3});
    int answers = 0;
    store->requestEventsAccessIfNeeded([&](std::int64_t status) {
        EXPECT_EQ(status, 3);
        ++answers;
    });
    settle();
    EXPECT_EQ(answers, 0);
    env.scheduler().advance(2);
    settle();
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(env.log().lines().size(), 2u);
}

TEST_F(ClockDetailSystemStoreTest, ACreateCompletesWhileALoadAwaitsItsFetch) {
    grantAll();
    addCalendar(CalendarEntityType::event, "work", "Work");
    sim->setReminderFetchScript({.delay = 5});
    std::vector<std::string> finished;
    store->loadSnapshot(utc("2026-04-21T10:00:00Z"), utc("2026-04-21T10:00:00Z"),
                        [&](ClockDetailSnapshot) { finished.push_back("load"); });
    store->createItem(draft(Kind::event, Timing::timed),
                      [&](CreationResult) { finished.push_back("create"); });
    settle();
    EXPECT_EQ(finished, std::vector<std::string>{"create"});
    env.scheduler().advance(5);
    settle();
    EXPECT_EQ(finished, (std::vector<std::string>{"create", "load"}));
}

TEST_F(ClockDetailSystemStoreTest, LaunchTargetsOpenTheirApplication) {
    using Target = ClockDetailLaunchTarget;
    struct Case {
        Target target;
        const char* path;
        const char* bundleIdentifier;
    };
    const Case cases[] = {
        {{Target::CalendarDate{}}, "/System/Applications/Calendar.app", "com.apple.iCal"},
        {{Target::CalendarEvent{}}, "/System/Applications/Calendar.app", "com.apple.iCal"},
        {{Target::Reminder{}}, "/System/Applications/Reminders.app", "com.apple.reminders"},
        {{Target::Calendar{}}, "/System/Applications/Calendar.app", "com.apple.iCal"},
        {{Target::Clock{}}, "/System/Applications/Clock.app", "com.apple.clock"},
        {{Target::Reminders{}}, "/System/Applications/Reminders.app", "com.apple.reminders"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(c.target.applicationURL().isFileURL());
        EXPECT_EQ(c.target.applicationURL().path(), c.path);
        EXPECT_EQ(c.target.bundleIdentifier(), c.bundleIdentifier);
    }
}

} // namespace
