#include "clock/ClockDemoFixtures.h"

#include "clock/ClockDetailCalendarGrid.h"
#include "platform/text/CurrentLocale.h"
#include "runtime/DemoReferenceDate.h"

#include <gtest/gtest.h>

using namespace tarvello;
using platform::Date;

namespace {

class ClockDemoFixturesTest : public ::testing::Test {
protected:
    platform::ScopedLocaleOverride locale_{"en_US"};
    platform::ScopedTimeZoneOverride zone_{"Europe/Berlin"};
    Date reference_ = initDemoReferenceDate();
};

TEST_F(ClockDemoFixturesTest, TheSnapshotOfTheReferenceDay) {
    ASSERT_EQ(clockDetailTimeFormatter().string(reference_), "9:41\u202fAM");
    auto day = platform::GregorianCalendar::current().startOfDay(reference_);
    auto snapshot = makeDemoCalendarSnapshot(day);
    EXPECT_EQ(snapshot.timeText, "9:41\u202fAM");
    EXPECT_EQ(snapshot.referenceDate, day);

    std::vector<std::string> items;
    for (const auto& item : snapshot.planItems) {
        items.push_back(item.timeText + " " + item.title + " (" + item.subtitle + ", " +
                        item.calendarSourceID.value_or("-") + ")");
        EXPECT_FALSE(item.action);
        EXPECT_FALSE(item.launchTarget);
    }
    EXPECT_EQ(items, (std::vector<std::string>{
                         "10:00\u202fAM Product walkthrough (Product, demo-events)",
                         "10:30\u202fAM Review capture checklist (Launch, demo-reminders)",
                         "11:13\u202fAM Design review (Product, demo-events)",
                         "12:09\u202fPM Publish demo assets (Launch, demo-reminders)"}));
    EXPECT_EQ(snapshot.planItems[0].endDate, snapshot.planItems[0].startDate->addingSeconds(2700));
    EXPECT_EQ(snapshot.planItems[1].endDate, snapshot.planItems[1].startDate);

    std::vector<std::string> today;
    for (const auto& week : snapshot.weeks) {
        for (const auto& cell : week) {
            if (cell.isToday) {
                today.push_back(cell.numberText);
            }
        }
    }
    EXPECT_EQ(today, std::vector<std::string>{"21"});
    using Source = ClockDetailSnapshot::CalendarSource;
    EXPECT_EQ(snapshot.calendarSources,
              (std::vector<Source>{{"demo-events", "Product", Source::Kind::events},
                                   {"demo-reminders", "Launch", Source::Kind::reminders}}));
}

TEST_F(ClockDemoFixturesTest, TheCreationContextStartsAtHalfPastTen) {
    auto day = platform::GregorianCalendar::current().startOfDay(reference_);
    auto event = makeDemoCreationContext(ClockDetailCreationKind::event, day);
    EXPECT_EQ(clockDetailTimeFormatter().string(event.startDate), "10:30\u202fAM");
    EXPECT_EQ(clockDetailTimeFormatter().string(*event.endDate), "11:15\u202fAM");
    EXPECT_EQ(event.calendarOptions, (std::vector<ClockDetailWritableCalendarOption>{
                                         {"demo-product", "demo-events", "Product", true}}));

    auto task = makeDemoCreationContext(ClockDetailCreationKind::task, day);
    EXPECT_EQ(task.startDate, event.startDate);
    EXPECT_EQ(task.endDate, std::nullopt);
    EXPECT_EQ(task.calendarOptions.at(0).title, "Launch");
}

} // namespace
