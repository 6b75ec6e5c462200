#include "clock/ClockDetailCreation.h"
#include "clock/ClockDetailCreationChoices.h"
#include "clock/ClockDetailDatePolicy.h"
#include "clock/ClockDetailSnapshot.h"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace tarvello;

namespace {

template <class Enum, class Parse>
void expectRawTextsRoundTrip(std::span<const Enum> cases, std::vector<std::string_view> texts,
                             Parse parse) {
    ASSERT_EQ(cases.size(), texts.size());
    for (std::size_t index = 0; index < cases.size(); ++index) {
        EXPECT_EQ(rawValue(cases[index]), texts[index]);
        EXPECT_EQ(parse(texts[index]), cases[index]);
    }
}

TEST(ClockDetailModelTest, RawTextsInDeclaredOrderParseExactly) {
    expectRawTextsRoundTrip(allClockDetailCreationKinds(), {"event", "task"},
                            clockDetailCreationKindFromRawValue);
    expectRawTextsRoundTrip(allClockDetailCreationTimings(),
                            {"timed", "allDay", "dateOnly", "undated"},
                            clockDetailCreationTimingFromRawValue);
    expectRawTextsRoundTrip(allClockDetailCreationRecurrences(),
                            {"none", "daily", "weekly", "monthly", "yearly"},
                            clockDetailCreationRecurrenceFromRawValue);

    EXPECT_EQ(clockDetailCreationTimingFromRawValue("Timed"), std::nullopt);
    EXPECT_EQ(clockDetailCreationTimingFromRawValue("allDay"), ClockDetailCreationTiming::allDay);
    EXPECT_EQ(clockDetailCreationTimingFromRawValue("allday"), std::nullopt);
    EXPECT_EQ(clockDetailCreationKindFromRawValue("reminder"), std::nullopt);
    EXPECT_EQ(clockDetailCreationRecurrenceFromRawValue(""), std::nullopt);
    EXPECT_EQ(clockDetailCreationRecurrenceFromRawValue(" daily"), std::nullopt);
}

TEST(ClockDetailModelTest, DuePlansNeverEqualUndated) {
    auto emptyDue = ClockDetailReminderDueDatePlan::due({});
    EXPECT_NE(emptyDue, ClockDetailReminderDueDatePlan::undated());
    EXPECT_EQ(ClockDetailReminderDueDatePlan::undated(), ClockDetailReminderDueDatePlan::undated());
    EXPECT_EQ(emptyDue, ClockDetailReminderDueDatePlan::due({}));
    EXPECT_NE(emptyDue, ClockDetailReminderDueDatePlan::due({.day = 1}));
    // The calendar and time zone of the components count too.
    EXPECT_NE(ClockDetailReminderDueDatePlan::due({.day = 1, .timeZone = "UTC"}),
              ClockDetailReminderDueDatePlan::due({.day = 1}));
}

TEST(ClockDetailModelTest, SourcesAndOptionsAreSetMembersByAllFields) {
    using Source = ClockDetailSnapshot::CalendarSource;
    std::unordered_set<Source> sources{{"event:a", "Work", Source::Kind::events},
                                       {"event:a", "Work", Source::Kind::events},
                                       {"event:a", "Work", Source::Kind::reminders},
                                       {"event:a", "Home", Source::Kind::events}};
    EXPECT_EQ(sources.size(), 3u);

    std::unordered_set<ClockDetailWritableCalendarOption> options{{"a", "event:a", "Work", true},
                                                                  {"a", "event:a", "Work", true},
                                                                  {"a", "event:a", "Work", false}};
    EXPECT_EQ(options.size(), 2u);
}

} // namespace
