#include "clock/views/ClockDetailView.h"
#include "clock/ClockDetailCalendarSourceFilter.h"
#include "clock/views/ClockDetailActionButton.h"
#include "clock/views/ClockDetailHeroCardView.h"
#include "clock/views/ClockDetailMonthCalendarView.h"
#include "clock/views/ClockDetailPlanCardView.h"
#include "clock/views/ClockDetailTabControl.h"
#include "foundation/views/SegmentButton.h"
#include "platform/core/UserDefaults.h"
#include "platform/desktop/KeyCodes.h"
#include "platform/ui/QtMenuPresenter.h"
#include "platform/ui/RecordingMenuPresenter.h"

#include "ClockViewsTesting.h"

#include <QMenu>
#include <QPainter>
#include <QToolButton>

#include <memory>
#include <string>
#include <vector>

namespace tarvello::testing {
namespace {

using platform::Date;
namespace Key = platform::KeyCode;
namespace Flag = platform::ModifierFlag;

// A detail view on a demo snapshot whose requests are written down as text.
class ClockDetailViewTest : public ClockViewsTest {
protected:
    std::unique_ptr<ClockDetailView> makeView(Date day,
                                              ClockDetailTab tab = ClockDetailTab::today) {
        ClockDetailView::Handlers handlers;
        handlers.createItem = [this](ClockDetailCreationKind kind, Date date) {
            requests.push_back(
                std::string(kind == ClockDetailCreationKind::event ? "event " : "reminder ") +
                text(date));
        };
        handlers.openApp = [this](const ClockDetailLaunchTarget& target) {
            if (const auto* day =
                    std::get_if<ClockDetailLaunchTarget::CalendarDate>(&target.value)) {
                requests.push_back("calendar " + text(day->date));
            }
        };
        handlers.beep = [this] { requests.push_back("beep"); };
        auto view = std::make_unique<ClockDetailView>(makeDemoCalendarSnapshot(day), tab,
                                                      std::move(handlers),
                                                      tarvello::testing::lockIndicatorStandIn());
        layOut(*view, view->size());
        return view;
    }

    Date day(int month, int dayOfMonth) const {
        platform::DateComponents parts;
        parts.year = 2026;
        parts.month = month;
        parts.day = dayOfMonth;
        return *calendar().date(parts);
    }
    std::string text(Date date) const {
        auto parts = calendar().components(date);
        return std::to_string(parts.day.value_or(0)) + "/" +
               std::to_string(parts.month.value_or(0));
    }

    std::vector<std::string> requests;
};

struct KeyCase {
    const char* name;
    ClockDetailTab tab;
    int month, day;
    platform::VirtualKeyCode keyCode;
    platform::ModifierFlags flags;
    const char* characters;
    bool handled;
    // The selected day and tab afterwards, and what the view asked for.
    const char* selected;
    ClockDetailTab tabAfter;
    std::vector<std::string> requests;
};

TEST_F(ClockDetailViewTest, TheKeysOfBothTabs) {
    using Tab = ClockDetailTab;
    auto cmd = Flag::command, shiftCmd = Flag::command | Flag::shift;
    const KeyCase cases[] = {
        {"Command-N",
         Tab::today,
         5,
         20,
         Key::n,
         cmd,
         "n",
         true,
         "20/5",
         Tab::today,
         {"event 20/5"}},
        {"Command-Shift-N",
         Tab::today,
         5,
         20,
         Key::n,
         shiftCmd,
         "N",
         true,
         "20/5",
         Tab::today,
         {"reminder 20/5"}},
        {"Command-1", Tab::month, 3, 17, Key::digit1, cmd, "1", true, "17/3", Tab::today, {}},
        {"Command-2", Tab::today, 3, 17, Key::digit2, cmd, "2", true, "17/3", Tab::month, {}},
        {"Command-3", Tab::today, 3, 17, Key::digit3, cmd, "3", false, "17/3", Tab::today, {}},
        {"Command-Shift-]",
         Tab::today,
         3,
         17,
         Key::rightBracket,
         shiftCmd,
         "}",
         true,
         "17/3",
         Tab::month,
         {}},
        {"Command-Shift-[",
         Tab::month,
         3,
         17,
         Key::leftBracket,
         shiftCmd,
         "{",
         true,
         "17/3",
         Tab::today,
         {}},
        {"Command-T keeps the tab",
         Tab::month,
         3,
         17,
         Key::t,
         cmd,
         "t",
         true,
         "21/4",
         Tab::month,
         {}},
        {"Command-Left", Tab::today, 3, 17, Key::leftArrow, cmd, "", true, "1/2", Tab::today, {}},
        {"Command-Right", Tab::month, 3, 17, Key::rightArrow, cmd, "", true, "1/4", Tab::month, {}},
        {"Page Down",
         Tab::today,
         3,
         17,
         Key::pageDown,
         Flag::none,
         "",
         true,
         "1/4",
         Tab::today,
         {}},
        {"Month Up", Tab::month, 3, 3, Key::upArrow, Flag::none, "", true, "24/2", Tab::month, {}},
        {"Month Left",
         Tab::month,
         3,
         3,
         Key::leftArrow,
         Flag::none,
         "",
         true,
         "2/3",
         Tab::month,
         {}},
        {"Month Return",
         Tab::month,
         3,
         3,
         Key::returnKey,
         Flag::none,
         "\r",
         true,
         "3/3",
         Tab::today,
         {}},
        {"Return on an empty day",
         Tab::today,
         3,
         17,
         Key::returnKey,
         Flag::none,
         "\r",
         true,
         "17/3",
         Tab::today,
         {"beep"}},
        {"Command-Return",
         Tab::today,
         3,
         17,
         Key::returnKey,
         cmd,
         "\r",
         true,
         "17/3",
         Tab::today,
         {"calendar 17/3"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        requests.clear();
        auto view = makeView(day(row.month, row.day), row.tab);
        ClockDetailKey key{row.keyCode, row.flags, row.characters};
        EXPECT_EQ(view->handleKeyEquivalent(key) || view->handleKeyDown(key), row.handled);
        EXPECT_EQ(text(view->selectedDate()), row.selected);
        EXPECT_EQ(view->activeTab(), row.tabAfter);
        EXPECT_EQ(requests, row.requests);
    }
}

TEST_F(ClockDetailViewTest, OptionArrowsGoToTheFirstDayOfTheNeighbouringWeek) {
    for (auto [locale, after, before] :
         {std::tuple{"en_GB", "16/3", "2/3"}, std::tuple{"en_US", "15/3", "1/3"}}) {
        SCOPED_TRACE(locale);
        platform::ScopedLocaleOverride weekStart{locale};
        auto view = makeView(day(3, 11)); // a Wednesday
        EXPECT_TRUE(view->handleKeyDown({Key::rightArrow, Flag::option, ""}));
        EXPECT_EQ(text(view->selectedDate()), after);
        view->selectDay(day(3, 11));
        EXPECT_TRUE(view->handleKeyDown({Key::leftArrow, Flag::option, ""}));
        EXPECT_EQ(text(view->selectedDate()), before);
    }
}

TEST_F(ClockDetailViewTest, TheCalendarFilterMenuHidesAndShowsSources) {
    platform::ScopedRecordingMenuPresenter menus;
    auto snapshot = makeDemoCalendarSnapshot(demoDay());
    using Source = ClockDetailSnapshot::CalendarSource;
    snapshot.calendarSources = {{"work", "Work", Source::Kind::events},
                                {"home", "Home", Source::Kind::events},
                                {"errands", "Errands", Source::Kind::reminders}};
    persistHiddenCalendarSourceIDs({"errands"});
    auto view = std::make_unique<ClockDetailView>(snapshot, ClockDetailTab::today,
                                                  ClockDetailView::Handlers{},
                                                  tarvello::testing::lockIndicatorStandIn());
    layOut(*view, view->size());

    auto rows = [](const platform::MenuModel& menu) {
        std::vector<std::string> made;
        for (const auto& item : menu.items) {
            made.push_back(item.isSeparator
                               ? "-"
                               : item.title + (item.isEnabled ? "" : " (disabled)") +
                                     (item.state == platform::MenuItemState::on ? " [on]" : ""));
        }
        return made;
    };
    press(view->calendarFilterButton());
    ASSERT_NE(menus->open(), nullptr);
    EXPECT_EQ(rows(*menus->open()->menu),
              (std::vector<std::string>{"Show Calendars (disabled)", "Work [on]", "Home [on]", "-",
                                        "Errands Reminders", "-", "Show All", "Hide All"}));
    ASSERT_TRUE(menus->choose({"Hide All"}));
    auto afterHiding = view->makeCalendarFilterMenu();
    EXPECT_EQ(rows(*afterHiding), (std::vector<std::string>{"Show Calendars (disabled)", "Work",
                                                            "Home", "-", "Errands Reminders", "-",
                                                            "Show All", "Hide All (disabled)"}));
    EXPECT_EQ(platform::UserDefaults::standard().stringArray(hiddenCalendarSourceIDsKey),
              (std::vector<std::string>{"errands", "home", "work"}));

    // An item created in a hidden calendar brings that calendar back.
    view->revealCalendarSource("home");
    EXPECT_EQ(platform::UserDefaults::standard().stringArray(hiddenCalendarSourceIDsKey),
              (std::vector<std::string>{"errands", "work"}));
}

TEST_F(ClockDetailViewTest, TheLoadingSnapshotDisablesTheFilter) {
    auto snapshot = makeDemoCalendarSnapshot(demoDay());
    snapshot.calendarSources.clear();
    auto view = std::make_unique<ClockDetailView>(snapshot, ClockDetailTab::today,
                                                  ClockDetailView::Handlers{},
                                                  tarvello::testing::lockIndicatorStandIn());
    EXPECT_FALSE(view->calendarFilterButton().isEnabled());
    EXPECT_EQ(view->calendarFilterButton().toolTip().toStdString(),
              "Calendar filters become available after Calendar or Reminders data loads");
    EXPECT_EQ(view->tabControl().segment(ClockDetailTab::today).toolTip().toStdString(),
              "Day (Ctrl+1, Ctrl+Shift+[ / ])");
}

TEST_F(ClockDetailViewTest, Layout) {
    auto view = makeView(demoDay());
    EXPECT_EQ(view->size(), QSize(448, 574));
    EXPECT_EQ(view->tabControl().size(), QSize(152, 28));
    auto create = view->createButton().geometry();
    auto filter = view->calendarFilterButton().geometry();
    EXPECT_EQ(create.size(), QSize(28, 28));
    EXPECT_EQ(filter.size(), QSize(28, 28));
    EXPECT_EQ(filter.left() - create.right() - 1, 8);
    EXPECT_EQ(view->lockToggleButton().geometry().left() - filter.right() - 1, 8);
    auto hero = view->heroCardView().geometry();
    EXPECT_EQ(hero.height(), 108);
    EXPECT_EQ(view->planCardView().geometry().top() - hero.bottom() - 1, 8);
}

// The month view's own paging slides the grid only once the new month's snapshot is there, so
// the new month slides in, not the old one.
TEST_F(ClockDetailViewTest, PagingTheMonthSlidesWhenTheNewMonthArrives) {
    std::vector<Date> asked;
    ClockDetailView::Handlers handlers;
    handlers.selectedDate = [&](Date date) { asked.push_back(date); };
    ClockDetailView view(makeDemoCalendarSnapshot(demoDay()), ClockDetailTab::month,
                         std::move(handlers), tarvello::testing::lockIndicatorStandIn());
    layOut(view, view.size());
    auto& month = view.monthCalendarView();
    auto slides = [&] {
        auto records = animations.animator().records(month.monthGridHost());
        animations.animator().clearRecords();
        return records.size();
    };
    slides();
    press(*month.nextButton());
    EXPECT_EQ(slides(), 0u) << "the old month must not slide";
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(text(asked.back()), "1/5");
    view.setSnapshot(makeDemoCalendarSnapshot(asked.back()));
    view.refreshPages();
    EXPECT_EQ(slides(), 1u);
    view.setSnapshot(makeDemoCalendarSnapshot(asked.back()));
    view.refreshPages();
    EXPECT_EQ(slides(), 0u) << "a later snapshot of the month does not slide";
}

TEST_F(ClockDetailViewTest, RendersDayMonthAndTheFilterMenu) {
    for (auto appearance : {platform::Appearance::light, platform::Appearance::dark}) {
        useAppearance(appearance);
        auto view = makeView(demoDay());
        render(*view, "detail-day", appearance);
        view->chooseTab(ClockDetailTab::month);
        auto month = render(*view, "detail-month", appearance);
        EXPECT_NE(month.pixel(224, 300), month.pixel(2, 2)) << "the month grid is drawn";

        view->chooseTab(ClockDetailTab::today);
        auto menu =
            platform::QtMenuPresenter::makeMenu(*view->makeCalendarFilterMenu(), view.get());
        menu->adjustSize();
        auto background = platform::paletteFor(appearance).color(QPalette::Window);
        QImage image(view->size() * 2, QImage::Format_ARGB32);
        image.setDevicePixelRatio(2);
        image.fill(background);
        QPainter painter(&image);
        view->render(&painter);
        // Kept on the panel as the desktop keeps it on screen.
        auto button = view->calendarFilterButton().geometry();
        QPoint anchor(std::min(button.left(), ClockDetailView::width - menu->width() - 4),
                      button.bottom() + 4);
        menu->render(&painter, anchor);
        painter.end();
        auto path = std::filesystem::path(buildDirectory()) / "test-output" / "clock-views" /
                    (std::string("detail-filter-menu-") + name(appearance) + ".png");
        EXPECT_TRUE(image.save(QString::fromStdString(path.string())));
    }
}

} // namespace
} // namespace tarvello::testing
