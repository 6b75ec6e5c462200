#include "clock/ClockDetailCalendarSourceFilter.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tarvello;
using platform::PropertyArray;
using platform::PropertyValue;
using Source = ClockDetailSnapshot::CalendarSource;
using PlanItem = ClockDetailSnapshot::PlanItem;

namespace {

const Source work{"event:work", "Work", Source::Kind::events};
const Source home{"event:home", "Home", Source::Kind::events};
const Source errands{"reminder:errands", "Errands", Source::Kind::reminders};

PlanItem row(std::string title, std::optional<std::string> source) {
    PlanItem item;
    item.kind = source ? PlanItem::Kind::event : PlanItem::Kind::info;
    item.title = std::move(title);
    item.calendarSourceID = std::move(source);
    return item;
}

std::vector<std::string> titles(const ClockDetailSnapshot& snapshot) {
    std::vector<std::string> result;
    for (const auto& item : snapshot.planItems) {
        result.push_back(item.title);
    }
    return result;
}

class ClockDetailCalendarSourceFilterTest : public ::testing::Test {
protected:
    std::optional<PropertyValue> stored() {
        return env.defaults().object(hiddenCalendarSourceIDsKey);
    }
    void store(PropertyValue value) { env.defaults().set(hiddenCalendarSourceIDsKey, value); }

    tarvello::testing::TestEnvironment env;
};

TEST_F(ClockDetailCalendarSourceFilterTest, ShowAllStoresAnEmptyArrayAndTheNextLoadShowsAll) {
    ClockDetailSnapshot snapshot;
    snapshot.calendarSources = {work};
    snapshot.planItems = {row("Standup", work.id), row("Access needed", std::nullopt)};

    auto filter = ClockDetailCalendarSourceFilter::load();
    EXPECT_TRUE(filter.toggleSource(work.id, snapshot.calendarSources));
    EXPECT_EQ(stored(), PropertyValue(PropertyArray{"event:work"}));
    // The notice row has no source and stays.
    EXPECT_EQ(titles(filter.apply(snapshot)), std::vector<std::string>{"Access needed"});

    EXPECT_TRUE(filter.showAllSources(snapshot.calendarSources));
    EXPECT_EQ(stored(), PropertyValue(PropertyArray{}));
    EXPECT_EQ(titles(ClockDetailCalendarSourceFilter::load().apply(snapshot)),
              (std::vector<std::string>{"Standup", "Access needed"}));
}

TEST_F(ClockDetailCalendarSourceFilterTest, StaleIdsGoAtTheNextChangeButNotAtAPrune) {
    store(PropertyArray{"event:gone", "event:work"});
    auto filter = ClockDetailCalendarSourceFilter::load();

    // A placeholder snapshot lists no sources: nothing is forgotten.
    filter.retainOnly({});
    EXPECT_EQ(filter.hiddenSourceIDs, (std::set<std::string>{"event:gone", "event:work"}));

    EXPECT_TRUE(filter.toggleSource(errands.id, {work, errands}));
    EXPECT_EQ(stored(), PropertyValue(PropertyArray{"event:work", "reminder:errands"}));
}

TEST_F(ClockDetailCalendarSourceFilterTest, StoredIdsCollapseAndAreWrittenBackSorted) {
    store(PropertyArray{"reminder:errands", "event:work", "event:work"});
    auto filter = ClockDetailCalendarSourceFilter::load();
    EXPECT_EQ(filter.hiddenSourceIDs, (std::set<std::string>{"event:work", "reminder:errands"}));
    EXPECT_TRUE(filter.toggleSource(home.id, {work, home, errands}));
    EXPECT_EQ(stored(),
              PropertyValue(PropertyArray{"event:home", "event:work", "reminder:errands"}));
}

TEST_F(ClockDetailCalendarSourceFilterTest, WrongStoredValuesReadAsNothingHidden) {
    for (auto value : {PropertyValue("event:work"), PropertyValue(PropertyArray{"event:work", 3}),
                       PropertyValue(true)}) {
        store(value);
        EXPECT_TRUE(loadHiddenCalendarSourceIDs().empty());
    }
    env.defaults().removeObject(hiddenCalendarSourceIDsKey);
    EXPECT_TRUE(loadHiddenCalendarSourceIDs().empty());
}

TEST_F(ClockDetailCalendarSourceFilterTest, HideAllKeepsNoticesAndRevealWritesOnlyAChange) {
    ClockDetailSnapshot snapshot;
    snapshot.calendarSources = {work, errands};
    snapshot.planItems = {row("Standup", work.id), row("Milk", errands.id),
                          row("Untracked", std::nullopt)};
    ClockDetailCalendarSourceFilter filter;
    EXPECT_FALSE(filter.revealSource(work.id, snapshot.calendarSources));
    EXPECT_EQ(stored(), std::nullopt);

    EXPECT_TRUE(filter.hideAllSources(snapshot.calendarSources));
    EXPECT_EQ(titles(filter.apply(snapshot)), std::vector<std::string>{"Untracked"});
    EXPECT_EQ(filter.apply(snapshot).calendarSources, snapshot.calendarSources);

    EXPECT_TRUE(filter.revealSource(errands.id, snapshot.calendarSources));
    EXPECT_EQ(stored(), PropertyValue(PropertyArray{"event:work"}));
    EXPECT_TRUE(filter.isSourceShown(errands.id));
    EXPECT_FALSE(filter.isSourceShown(work.id));
}

TEST_F(ClockDetailCalendarSourceFilterTest, ShowAllAndHideAllAreEnabledByTheHiddenSources) {
    struct Case {
        std::set<std::string> hidden;
        bool showAll;
        bool hideAll;
    };
    const Case cases[] = {
        {{}, false, true},
        {{"event:work"}, true, true},
        {{"event:work", "reminder:errands"}, true, false},
        {{"event:gone"}, false, true},
    };
    const std::vector<Source> sources{work, errands};
    for (const auto& c : cases) {
        ClockDetailCalendarSourceFilter filter{c.hidden};
        EXPECT_EQ(filter.isShowAllEnabled(sources), c.showAll) << c.hidden.size();
        EXPECT_EQ(filter.isHideAllEnabled(sources), c.hideAll) << c.hidden.size();
        EXPECT_FALSE(filter.isHideAllEnabled({}));
    }
}

} // namespace
