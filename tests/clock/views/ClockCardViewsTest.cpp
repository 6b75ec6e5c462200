#include "ClockViewsTesting.h"

#include "clock/ClockDetailPalette.h"
#include "clock/views/ClockDetailActionButton.h"
#include "clock/views/ClockDetailClickableView.h"
#include "clock/views/ClockDetailHeroCardView.h"
#include "clock/views/ClockDetailMonthCalendarView.h"
#include "clock/views/ClockDetailPlanCardView.h"
#include "clock/views/ClockDetailViewFactories.h"
#include "foundation/TarvelloSettingsInterfaceStyle.h"
#include "foundation/views/TarvelloLabel.h"
#include "platform/ui/ReduceMotion.h"
#include "platform/ui/SymbolImage.h"

#include <QAbstractButton>

#include <variant>

using namespace tarvello;
using platform::Appearance;
using platform::Date;
using Item = ClockDetailSnapshot::PlanItem;

namespace {

class ClockCardViewsTest : public tarvello::testing::ClockViewsTest {
protected:
    std::vector<ClockDetailLaunchTarget> opened;
    std::vector<Date> selected;
    std::vector<Date> shown;
    std::vector<int> shifts;
    std::vector<std::vector<std::string>> completed;
    std::vector<ClockDetailPlanItemDeletionRequest> deleted;

    ClockDetailPlanCardView::Handlers planHandlers() {
        return {[](Item::Action) {},
                [this](const ClockDetailLaunchTarget& target) { opened.push_back(target); },
                [this](const std::vector<std::string>& ids) { completed.push_back(ids); },
                [this](const ClockDetailPlanItemDeletionRequest& r) { deleted.push_back(r); }};
    }
    ClockDetailHeroCardView::Handlers heroHandlers() {
        return {[this](const ClockDetailLaunchTarget& target) { opened.push_back(target); },
                [this](Date date) { selected.push_back(date); },
                [this](int weeks) { shifts.push_back(weeks); }};
    }
    ClockDetailMonthCalendarView::Handlers monthHandlers() {
        return {[this](const ClockDetailLaunchTarget& target) { opened.push_back(target); },
                [this](Date date) { selected.push_back(date); },
                [this](Date date) { shown.push_back(date); },
                [this](int months) { shifts.push_back(months); }};
    }

    // The demo day with a reminder added, so rows can be completed and deleted.
    ClockDetailSnapshot agenda() const {
        auto snapshot = makeDemoCalendarSnapshot(demoDay());
        for (auto& item : snapshot.planItems) {
            item.launchTarget =
                item.kind == Item::Kind::event
                    ? ClockDetailLaunchTarget{ClockDetailLaunchTarget::CalendarEvent{
                          {"uid-" + item.title}, *item.startDate}}
                    : ClockDetailLaunchTarget{
                          ClockDetailLaunchTarget::Reminder{{"r-" + item.title}}};
        }
        return snapshot;
    }
};

TEST_F(ClockCardViewsTest, TheInsetStrokeAndTheCardColours) {
    InsetRoundedView view;
    EXPECT_EQ(view.cornerRadius(), 16);
    EXPECT_EQ(view.strokeInset(), 1);
    EXPECT_EQ(view.strokeWidth(), 1);
    auto stroke = insetStroke(QRectF(0, 0, 100, 40), 16, 1, 1);
    EXPECT_EQ(stroke.rect, QRectF(1.5, 1.5, 97, 37));
    EXPECT_EQ(stroke.radius, 14.5);
    EXPECT_EQ(insetStroke(QRectF(0, 0, 100, 40), 1, 1, 1).radius, 0);

    for (auto appearance : {Appearance::light, Appearance::dark}) {
        useAppearance(appearance);
        applyClockDetailCardAppearance(view);
        EXPECT_EQ(view.fillColor(), ClockDetailPalette::cardFill().resolved(appearance));
        EXPECT_EQ(view.strokeColor(), ClockDetailPalette::cardStroke().resolved(appearance));
    }
}

TEST_F(ClockCardViewsTest, EverySymbolTheDetailDrawsIsMapped) {
    for (const char* name :
         {"sun.max", "play.circle.fill", "calendar.badge.clock", "sparkles", "chevron.left",
          "chevron.right", "arrow.up.forward.app", "checklist", "checklist.checked", "flag.fill",
          "exclamationmark.circle.fill", "circle.dashed", "calendar.badge.exclamationmark",
          "arrow.up.doc.fill", "exclamationmark.bubble", "text.below.photo", "calendar", "plus"}) {
        EXPECT_TRUE(platform::SymbolImage::named(name, 11, platform::FontWeight::semibold)) << name;
    }
}

TEST_F(ClockCardViewsTest, AnEmptyDayOpensRemindersAndSelectsNothing) {
    ClockDetailSnapshot empty = makeDemoCalendarSnapshot(demoDay());
    empty.planItems.clear();
    ClockDetailPlanCardView card(calendar(), empty, demoDay(), planHandlers());
    layOut(card, QSize(416, 300));
    EXPECT_TRUE(card.rowViews().empty());
    auto labels = card.findChildren<TarvelloLabel*>();
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels[0]->text(), "Nothing on deck");
    EXPECT_TRUE(card.moveSelection(1));
    EXPECT_FALSE(card.selectedPlanItemIndex());
    EXPECT_FALSE(card.openSelectedItem());
    EXPECT_FALSE(card.completeSelectedReminder());
    EXPECT_FALSE(card.deleteSelectedItem());
    press(*card.findChild<ClockDetailClickableView*>());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<ClockDetailLaunchTarget::Reminders>(opened[0].value));
    for (auto appearance : {Appearance::light, Appearance::dark}) {
        useAppearance(appearance);
        card.update(empty, demoDay());
        render(card, "plan-card-empty", appearance);
    }
    // The loading notice shows as itself, not as a free day.
    auto loadingItem = empty;
    Item notice;
    notice.kind = Item::Kind::info;
    notice.symbolName = "calendar.badge.clock";
    notice.title = "Loading your day";
    notice.subtitle = "Checking Calendar and Reminders";
    notice.timeText = "...";
    loadingItem.planItems = {notice};
    card.update(loadingItem, demoDay());
    EXPECT_EQ(card.findChildren<TarvelloLabel*>()[0]->text(), "Loading your day");
    render(card, "plan-card-loading", Appearance::light);
}

TEST_F(ClockCardViewsTest, RowsSelectOpenCompleteAndDelete) {
    ClockDetailPlanCardView card(calendar(), agenda(), demoDay(), planHandlers());
    layOut(card, QSize(416, 300));
    ASSERT_EQ(card.rowViews().size(), 4u);
    auto* first = card.rowViews()[0];
    auto* second = card.rowViews()[1];
    EXPECT_EQ(first->height(), 40);
    EXPECT_EQ(second->y() - first->y(), 44);
    EXPECT_EQ(first->mapTo(&card, QPoint(0, 0)), QPoint(10, 14));
    EXPECT_EQ(first->width(), 416 - 20);

    // Return with nothing selected selects and opens the first row.
    EXPECT_TRUE(card.openSelectedItem());
    EXPECT_EQ(card.selectedPlanItemIndex(), 0u);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<ClockDetailLaunchTarget::CalendarEvent>(opened[0].value));
    EXPECT_FALSE(card.completeSelectedReminder());
    EXPECT_TRUE(card.deleteSelectedItem());
    EXPECT_EQ(deleted.at(0).identifiers, std::vector<std::string>{"uid-Product walkthrough"});

    card.moveSelection(1);
    EXPECT_EQ(card.rowViews()[1]->strokeWidth(), 2);
    EXPECT_EQ(card.rowViews()[0]->strokeWidth(), 1);
    auto accent = ClockDetailPalette::reminderAccent().light;
    EXPECT_EQ(card.rowViews()[1]->strokeColor(),
              (platform::RGBAColor{accent.red, accent.green, accent.blue, 0.92}));
    EXPECT_TRUE(card.completeSelectedReminder());
    EXPECT_EQ(completed.at(0), std::vector<std::string>{"r-Review capture checklist"});
    for (auto appearance : {Appearance::light, Appearance::dark}) {
        useAppearance(appearance);
        card.update(card.snapshot(), demoDay());
        render(card, "plan-card-selected", appearance);
    }

    // Down on the last row changes nothing; a reload with fewer rows clamps.
    card.moveSelection(5);
    EXPECT_EQ(card.selectedPlanItemIndex(), 3u);
    auto* last = card.rowViews()[3];
    card.moveSelection(1);
    EXPECT_EQ(card.rowViews()[3], last);
    auto fewer = agenda();
    fewer.planItems.resize(2);
    card.update(fewer, demoDay());
    EXPECT_EQ(card.selectedPlanItemIndex(), 1u);
}

TEST_F(ClockCardViewsTest, TheHeroCardOfTodayAndOfAnotherDay) {
    auto today = demoDay();
    ClockDetailHeroCardView card(calendar(), makeDemoCalendarSnapshot(today), today,
                                 heroHandlers());
    layOut(card, QSize(416, 108));
    EXPECT_EQ(card.tagLabel()->text(), "Today");
    EXPECT_EQ(card.titleLabel()->text(), "Tue, Apr 21");
    EXPECT_EQ(card.timeChip()->findChild<TarvelloLabel*>()->text(), "9:41\u202fAM");
    EXPECT_FALSE(card.todayButton());
    ASSERT_EQ(card.dayCells().size(), 7u);
    // The selected cell is today: filled with the today colour.
    EXPECT_EQ(card.dayCells()[2]->fillColor(), ClockDetailPalette::today().light);
    for (auto appearance : {Appearance::light, Appearance::dark}) {
        useAppearance(appearance);
        card.updateAppearance();
        card.rebuildContent();
        render(card, "hero-card-today", appearance);
    }

    auto next = dayAfter(today, 1);
    card.setSnapshot(makeDemoCalendarSnapshot(next));
    card.setSelectedDate(next);
    card.rebuildContent();
    EXPECT_EQ(card.tagLabel()->text(), "WED");
    EXPECT_EQ(card.titleLabel()->text(), "Apr 22");
    ASSERT_TRUE(card.todayButton());
    press(*card.todayButton());
    EXPECT_EQ(selected.back(), today);
    press(*card.dayCells()[6]);
    EXPECT_EQ(selected.back(), dayAfter(today, 4));
    press(*card.dateTitle());
    EXPECT_TRUE(std::holds_alternative<ClockDetailLaunchTarget::CalendarDate>(opened.back().value));
    press(*card.timeChip());
    EXPECT_TRUE(std::holds_alternative<ClockDetailLaunchTarget::Clock>(opened.back().value));
    render(card, "hero-card-other-day", Appearance::light);
}

TEST_F(ClockCardViewsTest, WeekChangesOfTheCardSlideFromTheirSide) {
    auto today = demoDay();
    ClockDetailHeroCardView card(calendar(), makeDemoCalendarSnapshot(today), today,
                                 heroHandlers());
    layOut(card, QSize(416, 108));
    auto slides = [&] {
        std::vector<std::string> paths;
        for (const auto& record : animations.animator().records(card.weekStripHost())) {
            paths.push_back(record.keyPath);
        }
        animations.animator().clearRecords();
        return paths;
    };
    slides();
    press(*card.previousButton());
    EXPECT_EQ(shifts, std::vector<int>{-1});
    card.rebuildContent();
    EXPECT_EQ(slides(), std::vector<std::string>{"transition.push.fromLeft"});
    press(*card.nextButton());
    card.rebuildContent();
    auto records = animations.animator().records(card.weekStripHost());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].duration, 0.18);
    EXPECT_EQ(records[0].timingCurve, (platform::TimingCurve{0.24, 0.88, 0.24, 1.0}));
    EXPECT_EQ(slides(), std::vector<std::string>{"transition.push.fromRight"});
    // A rebuild of the owner's own (appearance, keyboard) does not slide.
    card.rebuildContent();
    EXPECT_TRUE(slides().empty());
    platform::ScopedReduceMotion reduce(true);
    press(*card.nextButton());
    card.rebuildContent();
    EXPECT_EQ(slides(), std::vector<std::string>{"transition.fade"});

    // No rows: an empty strip under the header.
    auto bare = makeDemoCalendarSnapshot(today);
    bare.weeks.clear();
    card.setSnapshot(bare);
    card.rebuildContent();
    EXPECT_TRUE(card.dayCells().empty());
    EXPECT_TRUE(card.titleLabel());
}

TEST_F(ClockCardViewsTest, TheMonthOfTheDemo) {
    auto today = demoDay();
    ClockDetailMonthCalendarView month(calendar(), makeDemoCalendarSnapshot(today), today,
                                       monthHandlers());
    layOut(month, QSize(416, 420));
    EXPECT_EQ(month.monthLabel()->text(), "April");
    EXPECT_EQ(month.yearLabel()->text(), "2026");
    EXPECT_TRUE(month.todayButton()->isHidden());
    ASSERT_EQ(month.dayCells().size(), 42u);
    EXPECT_EQ(month.dayCells().front().number->text(), "29");
    EXPECT_EQ(month.dayCells().back().number->text(), "9");
    EXPECT_EQ(month.weekdayLabels().front()->text(), "S");
    const auto& demo = month.dayCells()[23]; // Tuesday 21 April
    EXPECT_EQ(demo.number->text(), "21");
    EXPECT_EQ(demo.badge->fillColor(), ClockDetailPalette::today().light);
    ASSERT_TRUE(demo.itemChip && demo.overflowChip);
    EXPECT_EQ(demo.itemChip->findChild<TarvelloLabel*>()->text(), "Product walkthrough");
    EXPECT_EQ(demo.overflowChip->findChild<TarvelloLabel*>()->text(), "+3");
    EXPECT_EQ(month.dayCells()[0].number->textColor(), ClockDetailPalette::tertiaryText());
    for (const auto& cell : month.dayCells()) {
        EXPECT_TRUE(month.rect().contains(cell.cell->geometry().translated(
            cell.cell->mapTo(&month, QPoint(0, 0)) - cell.cell->pos())))
            << cell.number->text().toStdString();
    }

    press(*demo.itemChip);
    EXPECT_EQ(shown, std::vector<Date>{today});
    EXPECT_TRUE(selected.empty());
    press(*month.dayCells()[24].cell);
    EXPECT_EQ(selected, std::vector<Date>{dayAfter(today, 1)});
    press(*month.openInCalendarButton());
    EXPECT_TRUE(std::holds_alternative<ClockDetailLaunchTarget::CalendarDate>(opened.back().value));
    press(*month.previousButton());
    EXPECT_EQ(shifts, std::vector<int>{-1});
    month.rebuildContent();
    EXPECT_EQ(animations.animator().records(month.monthGridHost()).back().keyPath,
              "transition.push.fromLeft");
    for (auto appearance : {Appearance::light, Appearance::dark}) {
        useAppearance(appearance);
        applyClockDetailCardAppearance(month);
        month.rebuildContent();
        render(month, "month-calendar", appearance);
    }
}

TEST_F(ClockCardViewsTest, TheMonthStartsOnTheLocalesFirstWeekday) {
    platform::ScopedLocaleOverride british{"en_GB"};
    auto other = dayAfter(demoDay(), 2);
    ClockDetailMonthCalendarView month(calendar(), makeDemoCalendarSnapshot(other), other,
                                       monthHandlers());
    layOut(month, QSize(416, 420));
    EXPECT_EQ(month.weekdayLabels().front()->text(), "M");
    EXPECT_EQ(month.dayCells().front().number->text(), "30");
    EXPECT_FALSE(month.todayButton()->isHidden());
    render(month, "month-calendar-en-GB", Appearance::light);
    render(month, "month-calendar-en-GB", Appearance::dark);
}

TEST_F(ClockCardViewsTest, BadInputStaysInsideTheCards) {
    auto snapshot = makeDemoCalendarSnapshot(demoDay());
    auto item = snapshot.planItems.front();
    item.title = std::string(2000, 'W');
    snapshot.planItems.clear();
    for (int i = 0; i < 200; ++i) {
        snapshot.planItems.push_back(item);
    }
    ClockDetailPlanCardView plan(calendar(), snapshot, demoDay(), planHandlers());
    layOut(plan, QSize(416, 220));
    for (auto* row : plan.rowViews()) {
        EXPECT_LE(row->geometry().right(), plan.width());
    }
    render(plan, "plan-card-long-titles", Appearance::light);

    ClockDetailMonthCalendarView month(calendar(), snapshot, demoDay(), monthHandlers());
    layOut(month, QSize(416, 420));
    EXPECT_EQ(month.dayCells()[23].overflowChip->findChild<TarvelloLabel*>()->text(), "+199");
    render(month, "month-calendar-crowded", Appearance::light);

    snapshot.weekdaySymbols.clear();
    snapshot.weeks.clear();
    ClockDetailHeroCardView hero(calendar(), snapshot, demoDay(), heroHandlers());
    ClockDetailMonthCalendarView bare(calendar(), snapshot, demoDay(), monthHandlers());
    layOut(hero, QSize(416, 108));
    layOut(bare, QSize(416, 420));
    EXPECT_TRUE(hero.dayCells().empty());
    EXPECT_TRUE(bare.dayCells().empty());
    EXPECT_TRUE(bare.weekdayLabels().empty());
}

} // namespace
