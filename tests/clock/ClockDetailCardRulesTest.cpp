#include "clock/ClockDetailCalendarCells.h"
#include "clock/ClockDetailPalette.h"
#include "clock/ClockDetailPlanDay.h"
#include "clock/ClockDetailWheelNavigationHandler.h"

#include "platform/desktop/KeyCodes.h"
#include "platform/text/CurrentLocale.h"
#include "platform/text/ISO8601.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tarvello;
using platform::Date;
using platform::ScrollInput;
using platform::ScrollPhase;
using Item = ClockDetailSnapshot::PlanItem;
using Kind = Item::Kind;

namespace {

Date utc(const char* text) {
    return *platform::dateFromISO8601(text);
}

ScrollInput precise(double dx, double dy, double time, ScrollPhase phase = ScrollPhase::none) {
    ScrollInput input;
    input.scrollingDeltaX = dx;
    input.scrollingDeltaY = dy;
    input.hasPreciseScrollingDeltas = true;
    input.phase = phase;
    input.timestamp = time;
    return input;
}

class ClockDetailCardRulesTest : public ::testing::Test {
protected:
    platform::ScopedLocaleOverride locale_{"en_US"};
    platform::ScopedTimeZoneOverride zone_{"UTC"};
    platform::GregorianCalendar calendar_{"UTC", "en_US"};

    static Item event(const std::string& title, const char* start, const char* end) {
        Item item;
        item.kind = Kind::event;
        item.title = title;
        item.startDate = utc(start);
        item.endDate = utc(end);
        item.launchTarget = ClockDetailLaunchTarget{
            ClockDetailLaunchTarget::CalendarEvent{{"uid-" + title}, utc(start)}};
        return item;
    }
    static Item reminder(const std::string& title, std::optional<const char*> due) {
        Item item;
        item.kind = Kind::task;
        item.title = title;
        if (due) {
            item.startDate = utc(*due);
            item.endDate = item.startDate;
        }
        item.launchTarget =
            ClockDetailLaunchTarget{ClockDetailLaunchTarget::Reminder{{"r-" + title}}};
        return item;
    }
    static Item banner(const std::string& title) {
        Item item;
        item.kind = Kind::info;
        item.title = title;
        item.action = Item::Action::requestCalendarsAccess;
        return item;
    }
    static Item loading() {
        Item item;
        item.kind = Kind::info;
        item.symbolName = "calendar.badge.clock";
        item.title = "Loading your day";
        return item;
    }
    static std::vector<std::string> titles(const std::vector<Item>& items) {
        std::vector<std::string> result;
        for (const auto& item : items) {
            result.push_back(item.title);
        }
        return result;
    }
    std::vector<std::string> visibleOn(const std::vector<Item>& items, const char* day) const {
        ClockDetailSnapshot snapshot;
        snapshot.planItems = items;
        return titles(visiblePlanItems(dayPlanItems(snapshot, utc(day), calendar_)));
    }
};

TEST_F(ClockDetailCardRulesTest, ASwipePagesOncePerGesture) {
    ClockDetailWheelNavigationHandler handler;
    std::vector<std::pair<int, int>> pages; // event index, direction
    int index = 0;
    auto page = [&](int direction) { pages.emplace_back(index, direction); };
    double time = 100;
    for (index = 1; index <= 8; ++index, time += 0.016) {
        EXPECT_TRUE(handler.handlePreciseScroll(precise(0, 10, time), page));
    }
    EXPECT_EQ(pages, (std::vector<std::pair<int, int>>{{4, -1}}));
    // Tiny deltas add nothing but keep the gesture alive past the pause.
    for (int i = 0; i < 3; ++i, time += 0.3) {
        handler.handlePreciseScroll(precise(0, 0.01, time), page);
    }
    EXPECT_EQ(handler.accumulatedPreciseDelta(), 0);
    handler.handlePreciseScroll(precise(0, 40, time), page);
    EXPECT_EQ(pages.size(), 1u);
    // A pause over 0.35 s starts a new gesture.
    index = 20;
    handler.handlePreciseScroll(precise(-20, 5, time + 0.36), page);
    index = 21;
    handler.handlePreciseScroll(precise(-20, 5, time + 0.37), page);
    EXPECT_EQ(pages.back(), (std::pair<int, int>{21, 1}));
    // "Ended" resets at once; "began" starts afresh.
    handler.handlePreciseScroll(precise(0, 0, time + 0.38, ScrollPhase::ended), page);
    EXPECT_FALSE(handler.didNavigateDuringPreciseGesture());
    EXPECT_FALSE(handler.lastPreciseEventTimestamp());
}

TEST_F(ClockDetailCardRulesTest, WheelNotchesPageAndMomentumIsSwallowed) {
    ClockDetailWheelNavigationHandler handler;
    std::vector<int> pages;
    auto page = [&](int direction) { pages.push_back(direction); };
    auto notch = [](double dy) {
        ScrollInput input;
        input.scrollingDeltaY = dy;
        return input;
    };
    EXPECT_TRUE(handler.handleScroll(notch(-1), page));
    EXPECT_TRUE(handler.handleScroll(notch(1), page));
    EXPECT_FALSE(handler.handleScroll(notch(0.005), page));
    EXPECT_EQ(pages, (std::vector<int>{1, -1}));

    auto momentum = precise(0, 80, 1);
    momentum.momentumPhase = ScrollPhase::changed;
    EXPECT_TRUE(handler.handleScroll(momentum, page));
    EXPECT_EQ(pages.size(), 2u);
    // A gone card pages nothing, but the event is still consumed.
    EXPECT_TRUE(handler.handleScroll(precise(0, 40, 2), nullptr));
}

TEST_F(ClockDetailCardRulesTest, TheDayShowsAtMostFourRowsWithBannersAndOneUndatedReminder) {
    std::vector<Item> six;
    for (int i = 0; i < 6; ++i) {
        auto hour = std::to_string(10 + i);
        six.push_back(event("E" + std::to_string(i), ("2026-03-05T" + hour + ":00:00Z").c_str(),
                            ("2026-03-05T" + hour + ":30:00Z").c_str()));
    }
    EXPECT_EQ(visibleOn(six, "2026-03-05T12:00:00Z"),
              (std::vector<std::string>{"E0", "E1", "E2", "E3"}));

    auto withReminder = six;
    withReminder.push_back(reminder("Undated", std::nullopt));
    EXPECT_EQ(visibleOn(withReminder, "2026-03-05T12:00:00Z"),
              (std::vector<std::string>{"E0", "E1", "E2", "Undated"}));

    std::vector<Item> bannered{banner("B1"), banner("B2")};
    bannered.insert(bannered.end(), six.begin(), six.begin() + 5);
    EXPECT_EQ(visibleOn(bannered, "2026-03-05T12:00:00Z"),
              (std::vector<std::string>{"B1", "B2", "E0", "E1"}));

    // A notice and an undated reminder show on any day; dated items only on theirs.
    EXPECT_EQ(visibleOn({banner("B1"), six[0], reminder("Undated", std::nullopt)},
                        "2026-07-01T00:00:00Z"),
              (std::vector<std::string>{"B1", "Undated"}));
}

TEST_F(ClockDetailCardRulesTest, AnEmptyDayReadsNothingOnDeckButTheLoadingNoticeShows) {
    ClockDetailSnapshot snapshot;
    auto day = dayPlanItems(snapshot, utc("2026-03-05T15:00:00Z"), calendar_);
    ASSERT_EQ(day.size(), 1u);
    EXPECT_EQ(day[0].title, "Nothing on deck");
    EXPECT_EQ(day[0].subtitle, "No events or reminders for Mar 5");
    EXPECT_EQ(day[0].timeText, "Free");
    EXPECT_EQ(day[0].symbolName, "sparkles");
    EXPECT_TRUE(isEmptyStatePlanItem(day[0]));
    EXPECT_TRUE(selectablePlanItems(visiblePlanItems(day)).empty());

    // While the first load runs the card says so rather than "Free".
    snapshot.planItems = {loading()};
    EXPECT_EQ(titles(dayPlanItems(snapshot, utc("2026-03-05T15:00:00Z"), calendar_)),
              std::vector<std::string>{"Loading your day"});
}

TEST_F(ClockDetailCardRulesTest, WhichDaysAnItemBelongsTo) {
    struct Case {
        Item item;
        const char* day;
        bool planCard;
        bool monthCell;
    };
    const Case cases[] = {
        {event("Late", "2026-03-05T22:00:00Z", "2026-03-06T00:00:00Z"), "2026-03-05T00:00:00Z",
         true, true},
        // Ending at midnight is not on the next day.
        {event("Late", "2026-03-05T22:00:00Z", "2026-03-06T00:00:00Z"), "2026-03-06T00:00:00Z",
         false, false},
        {event("Night", "2026-03-05T22:00:00Z", "2026-03-06T02:00:00Z"), "2026-03-06T00:00:00Z",
         true, true},
        {event("Trip", "2026-03-04T09:00:00Z", "2026-03-07T12:00:00Z"), "2026-03-05T00:00:00Z",
         true, true},
        {reminder("Due", "2026-03-05T23:59:00Z"), "2026-03-05T00:00:00Z", true, true},
        {reminder("Due", "2026-03-05T23:59:00Z"), "2026-03-06T00:00:00Z", false, false},
        // The month grid lists only dated items; the plan card shows these on every day.
        {reminder("Undated", std::nullopt), "2026-03-06T00:00:00Z", true, false},
        {banner("Access"), "2026-03-06T00:00:00Z", true, false},
        {loading(), "2026-03-06T00:00:00Z", true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(planItemBelongsToDay(c.item, utc(c.day), calendar_), c.planCard)
            << c.item.title << " " << c.day;
        EXPECT_EQ(planItemFallsOnDay(c.item, utc(c.day), calendar_), c.monthCell)
            << c.item.title << " " << c.day;
    }
}

TEST_F(ClockDetailCardRulesTest, SelectionMovesAndClamps) {
    struct Case {
        std::optional<std::size_t> selection;
        int step;
        std::size_t count;
        std::optional<std::size_t> expected;
        bool rebuild;
    };
    const Case cases[] = {
        {std::nullopt, 1, 3, 0, true},
        {std::nullopt, -1, 3, 2, true},
        {2, 1, 3, 2, false},
        {0, -1, 3, 0, false},
        {1, 1, 3, 2, true},
        {1, 1, 0, std::nullopt, true},
    };
    for (const auto& c : cases) {
        auto move = moveClockDetailPlanSelection(c.selection, c.step, c.count);
        EXPECT_EQ(move.selection, c.expected) << c.step;
        EXPECT_EQ(move.needsRebuild, c.rebuild) << c.step;
    }
    EXPECT_EQ(clampedClockDetailPlanSelection(3, 2), 1u);
    EXPECT_EQ(clampedClockDetailPlanSelection(3, 0), std::nullopt);
    EXPECT_EQ(clampedClockDetailPlanSelection(std::nullopt, 2), std::nullopt);
}

TEST_F(ClockDetailCardRulesTest, DeletionRequestsNameTheItem) {
    auto fromEvent = makePlanItemDeletionRequest(
        event("Review", "2026-03-05T10:00:00Z", "2026-03-05T11:00:00Z"));
    ASSERT_TRUE(fromEvent);
    EXPECT_EQ(fromEvent->kind, ClockDetailPlanItemDeletionKind::event);
    EXPECT_EQ(fromEvent->identifiers, std::vector<std::string>{"uid-Review"});
    EXPECT_EQ(fromEvent->occurrenceDate, utc("2026-03-05T10:00:00Z"));

    auto fromReminder = makePlanItemDeletionRequest(reminder("Call", std::nullopt));
    ASSERT_TRUE(fromReminder);
    EXPECT_EQ(fromReminder->kind, ClockDetailPlanItemDeletionKind::reminder);
    EXPECT_FALSE(fromReminder->occurrenceDate);

    auto noIdentifiers = reminder("Call", std::nullopt);
    noIdentifiers.launchTarget = ClockDetailLaunchTarget{ClockDetailLaunchTarget::Reminder{}};
    EXPECT_FALSE(makePlanItemDeletionRequest(noIdentifiers));
    EXPECT_FALSE(makePlanItemDeletionRequest(banner("Access")));
}

TEST_F(ClockDetailCardRulesTest, DayCellStylesOfBothTables) {
    namespace Palette = ClockDetailPalette;
    const platform::DynamicColor white = platform::DynamicColor::fixed({1, 1, 1, 1});
    struct Case {
        bool selected, today, inMonth;
        const platform::DynamicColor* fill;
        const platform::DynamicColor* text;
        bool bold;
    };
    const Case cases[] = {
        {true, true, false, &Palette::today(), &white, true},
        {true, false, true, &Palette::selectedDayFill(), &Palette::selectedDayText(), true},
        {false, true, false, nullptr, &Palette::today(), false},
        {false, false, true, nullptr, &Palette::secondaryText(), false},
        {false, false, false, nullptr, &Palette::tertiaryText(), false},
    };
    for (const auto& c : cases) {
        auto week = weekStripDayCellStyle(c.selected, c.today, c.inMonth);
        auto month = monthDayBadgeStyle(c.selected, c.today, c.inMonth);
        EXPECT_EQ(week.text, *c.text);
        EXPECT_EQ(month.text, *c.text);
        EXPECT_EQ(week.isBold, c.bold);
        EXPECT_EQ(month.isBold, c.bold);
        if (c.fill) {
            EXPECT_EQ(week.fill, *c.fill);
            EXPECT_EQ(month.fill, *c.fill);
            EXPECT_FALSE(week.stroke);
        } else {
            // Unselected: the strip keeps its section fill and border, the badge is clear.
            EXPECT_EQ(week.fill, Palette::sectionBackground());
            EXPECT_EQ(week.stroke, Palette::controlBorder());
            EXPECT_FALSE(month.fill);
        }
        EXPECT_FALSE(month.stroke);
    }
}

TEST_F(ClockDetailCardRulesTest, TheWeekShownAndTheChipsOfADay) {
    std::vector<std::vector<ClockDetailSnapshot::CalendarDay>> weeks{
        {{utc("2026-03-01T00:00:00Z"), "1"}, {utc("2026-03-02T00:00:00Z"), "2"}},
        {{utc("2026-03-08T00:00:00Z"), "8"}, {utc("2026-03-09T00:00:00Z"), "9"}}};
    EXPECT_EQ(clockDetailWeekHolding(weeks, utc("2026-03-09T00:00:00Z"), calendar_)[0].numberText,
              "8");
    EXPECT_EQ(clockDetailWeekHolding(weeks, utc("2027-01-01T00:00:00Z"), calendar_)[0].numberText,
              "1");
    EXPECT_TRUE(clockDetailWeekHolding({}, utc("2026-03-09T00:00:00Z"), calendar_).empty());

    std::vector<Item> items{banner("Access"), reminder("Undated", std::nullopt)};
    for (int i = 0; i < 200; ++i) {
        items.push_back(
            event("E" + std::to_string(i), "2026-03-05T10:00:00Z", "2026-03-05T11:00:00Z"));
    }
    auto chips = clockDetailDayChips(items, utc("2026-03-05T00:00:00Z"), calendar_);
    ASSERT_TRUE(chips.first);
    EXPECT_EQ(chips.first->title, "E0");
    EXPECT_EQ(chips.overflowCount, 199u);
    auto none = clockDetailDayChips(items, utc("2026-03-06T00:00:00Z"), calendar_);
    EXPECT_FALSE(none.first);
    EXPECT_EQ(none.overflowCount, 0u);
}

TEST_F(ClockDetailCardRulesTest, KeysMatchByCodeThenByCharacter) {
    namespace Key = platform::KeyCode;
    EXPECT_TRUE(eventMatchesKey(Key::leftArrow, "", Key::leftArrow, ""));
    // A layout that moves the letter still matches by character, Shift or not.
    EXPECT_TRUE(eventMatchesKey(Key::w, "T", Key::t, "t"));
    EXPECT_TRUE(eventMatchesKey(Key::t, "x", Key::t, "t"));
    EXPECT_FALSE(eventMatchesKey(Key::w, "", Key::t, "t"));
    EXPECT_FALSE(eventMatchesKey(Key::w, "w", Key::t, "t"));
}

TEST_F(ClockDetailCardRulesTest, TemplateFormattersFollowTheLocale) {
    auto day = utc("2026-04-21T12:00:00Z");
    EXPECT_EQ(makeClockDetailTemplateFormatter("EEE MMM d").string(day), "Tue, Apr 21");
    EXPECT_EQ(makeClockDetailTemplateFormatter("MMMM").string(day), "April");
    EXPECT_EQ(&makeClockDetailTemplateFormatter("y"), &makeClockDetailTemplateFormatter("y"));
    platform::ScopedLocaleOverride german{"de_DE"};
    EXPECT_EQ(makeClockDetailTemplateFormatter("MMMM").string(day), "April");
    EXPECT_EQ(makeClockDetailTemplateFormatter("MMM d").string(day), "21. Apr.");
}

} // namespace
