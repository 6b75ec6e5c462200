#include "clock/ClockDemoFixtures.h"

#include "clock/ClockDetailCalendarGrid.h"
#include "platform/text/GregorianCalendar.h"
#include "runtime/DemoReferenceDate.h"

namespace tarvello {

using platform::CalendarUnit;
using platform::Date;
using platform::GregorianCalendar;
using Kind = ClockDetailSnapshot::PlanItem::Kind;

namespace {

constexpr double eventMinutes = 45;

struct DemoItem {
    Kind kind;
    const char* title;
    const char* subtitle;
    const char* symbolName;
    int minutesAfterReference;
};

constexpr DemoItem demoItems[] = {
    {Kind::event, "Product walkthrough", "Product", "star.fill", 19},
    {Kind::task, "Review capture checklist", "Launch", "checklist", 49},
    {Kind::event, "Design review", "Product", "text.below.photo", 92},
    {Kind::task, "Publish demo assets", "Launch", "arrow.up.doc.fill", 148},
};

} // namespace

std::vector<ClockDetailSnapshot::PlanItem> makeDemoCalendarItemFixtures() {
    auto calendar = GregorianCalendar::current();
    auto reference = initDemoReferenceDate();
    std::vector<ClockDetailSnapshot::PlanItem> items;
    for (const auto& demo : demoItems) {
        auto start =
            calendar.dateByAdding(CalendarUnit::minute, demo.minutesAfterReference, reference)
                .value_or(reference);
        bool isEvent = demo.kind == Kind::event;
        ClockDetailSnapshot::PlanItem item;
        item.kind = demo.kind;
        item.symbolName = demo.symbolName;
        item.title = demo.title;
        item.subtitle = demo.subtitle;
        item.timeText = clockDetailTimeFormatter().string(start);
        item.startDate = start;
        item.endDate = isEvent ? start.addingSeconds(eventMinutes * 60) : start;
        item.calendarSourceID = isEvent ? "demo-events" : "demo-reminders";
        items.push_back(std::move(item));
    }
    return items;
}

ClockDetailSnapshot makeDemoCalendarSnapshot(Date selectedDay) {
    auto calendar = GregorianCalendar::current();
    auto reference = initDemoReferenceDate();
    using Source = ClockDetailSnapshot::CalendarSource;
    return {
        .timeText = clockDetailTimeFormatter().string(reference),
        .referenceDate = selectedDay,
        .weekdaySymbols = makeClockDetailWeekdaySymbols(calendar),
        .weeks = makeClockDetailMonthWeeks(selectedDay, reference, calendar),
        .planItems = makeDemoCalendarItemFixtures(),
        .calendarSources = {{"demo-events", "Product", Source::Kind::events},
                            {"demo-reminders", "Launch", Source::Kind::reminders}},
    };
}

ClockDetailCreationContext makeDemoCreationContext(ClockDetailCreationKind kind, Date day) {
    auto calendar = GregorianCalendar::current();
    auto start = calendar.dateBySettingTime(10, 30, 0, day)
                     .value_or(initDemoReferenceDate().addingSeconds(49 * 60));
    bool isEvent = kind == ClockDetailCreationKind::event;
    ClockDetailCreationContext context;
    context.kind = kind;
    context.startDate = start;
    if (isEvent) {
        context.endDate = start.addingSeconds(eventMinutes * 60);
    }
    context.calendarOptions = {
        {"demo-product", "demo-events", isEvent ? "Product" : "Launch", true}};
    return context;
}

} // namespace tarvello
