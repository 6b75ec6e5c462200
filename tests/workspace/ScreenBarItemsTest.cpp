#include "bar/model/HeadlessBar.h"
#include "platform/core/NotificationCenter.h"
#include "workspace/BarTestDesktop.h"
#include "workspace/Screen.h"
#include "workspace/core/ModelDidChange.h"

#include <gtest/gtest.h>

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::testing::BarTestDesktop;

namespace {

using Ids = std::vector<std::uint32_t>;

// Display 2 shows Space 11 of its Spaces 11, 12 and 13.
class ScreenBarItemsTest : public ::testing::Test, protected BarTestDesktop {
protected:
    ScreenBarItemsTest() {
        screen->currentSpaceID = 11;
        screen->spaceIDs = {11, 12, 13};
        for (auto id : screen->spaceIDs) {
            model.spaces().spaceForID(id);
        }
        posts = env.notifications().addObserver(tarvelloModelDidChangeNotification,
                                                [this](const Notification&) { ++postCount; });
    }

    static Ids ids(const std::vector<WindowPtr>& windows) {
        Ids result;
        for (const auto& window : windows) {
            result.push_back(window->id);
        }
        return result;
    }
    static std::vector<std::pair<std::uint64_t, std::uint32_t>>
    pairs(const std::vector<TarvelloSpaceItem>& items) {
        std::vector<std::pair<std::uint64_t, std::uint32_t>> result;
        for (const auto& item : items) {
            EXPECT_FALSE(item.isCurrent);
            result.emplace_back(item.spaceID, item.windowID.value_or(0));
        }
        return result;
    }
    Space& space(std::uint64_t id) { return *model.spaces().storage.at(id); }

    std::shared_ptr<Screen> screen = std::make_shared<Screen>(2, ScreenRect{0, 0, 1440, 900});
    ApplicationPtr editor = application(501, "Editor");
    int postCount = 0;
    ObserverToken posts;
};

TEST_F(ScreenBarItemsTest, TheWindowListIsTheCurrentSpaceInCreationOrder) {
    window(editor, 30, {11}, 2, "c", 5);
    window(editor, 20, {11}, 2, "b", 5);
    window(editor, 10, {11}, 2, "a", 1);
    window(editor, 40, {11, 12}, 2, "everywhere", 0); // on all Spaces
    window(editor, 50, {11}, 3, "other display");
    auto excluded = window(editor, 60, {11}, 2, "minimised");
    excluded->isMinimized = true;
    window(editor, 70, {}, 2, "Spaces not known yet");
    auto items = screen->makeBarItems();
    EXPECT_EQ(ids(items.windows), (Ids{40, 10, 20, 30}));
    // The window on every Space stands for no other Space.
    EXPECT_TRUE(items.compactSpaceItems.empty());
    EXPECT_TRUE(items.expandedSpaceItems.empty());

    screen->currentSpaceID.reset();
    items = screen->makeBarItems();
    EXPECT_TRUE(items.windows.empty());
}

// Each application's facts are read once per rebuild: a hidden application's windows drop out
// wherever their numbers fall among the others', and come back once it shows again.
TEST_F(ScreenBarItemsTest, AHiddenApplicationsWindowsLeaveTheListAtEachRebuild) {
    auto viewer = application(502, "Viewer");
    for (std::uint32_t id : {10, 12, 13, 16}) {
        window(editor, id, {11}, 2, "e", id);
    }
    for (std::uint32_t id : {11, 14, 15}) {
        window(viewer, id, {11}, 2, "v", id);
    }
    sim->setApplicationHidden(502, true);
    EXPECT_EQ(ids(screen->makeBarItems().windows), (Ids{10, 12, 13, 16}));
    sim->setApplicationHidden(502, false);
    EXPECT_EQ(ids(screen->makeBarItems().windows), (Ids{10, 11, 12, 13, 14, 15, 16}));
}

TEST_F(ScreenBarItemsTest, RepresentativesComeFromRecencyThenLastAccessThenLastUse) {
    window(editor, 21, {12}, 2, "recent", 0, 10);
    window(editor, 22, {12}, 2, "newer", 0, 50);
    window(editor, 31, {13}, 2, "thirteen", 0, 20);
    space(12).windowRecency.windowIDs = {99, 21}; // 99 is closed: skipped, not stale
    space(12).lastAccessedWindowID = 97;
    space(13).windowRecency.windowIDs = {98};
    space(13).lastAccessedWindowID = 98; // closed and nothing in the recency: stale
    auto items = screen->makeBarItems();
    EXPECT_EQ(items.staleLastAccessedWindowIDs, (std::set<std::uint32_t>{98}));
    // Space 13 found its window in the second pass; Space 12's stands by its recency. Space 13
    // was used later (20 against 10), so it comes first.
    EXPECT_EQ(pairs(items.compactSpaceItems),
              (std::vector<std::pair<std::uint64_t, std::uint32_t>>{{13, 31}, {12, 21}}));
    EXPECT_EQ(pairs(items.expandedSpaceItems),
              (std::vector<std::pair<std::uint64_t, std::uint32_t>>{{13, 31}, {12, 22}, {12, 21}}));
    EXPECT_EQ(items.compactSpaceItems[0].icon, editor->resolveIcon());
    EXPECT_EQ(items.compactSpaceItems[0].title, "thirteen");

    // Refreshing the bar clears the stale record once.
    screen->tarvello = HeadlessBar::make(TarvelloDisplayMode::regular, 2);
    screen->refreshBarItems(WindowsViewSpaceSwitchTransition::none);
    EXPECT_EQ(space(13).lastAccessedWindowID, std::nullopt);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(postCount, 1);
}

TEST_F(ScreenBarItemsTest, SpacesWithoutDateOrWithEqualDatesKeepTheirListOrder) {
    screen->spaceIDs = {11, 13, 12, 14};
    model.spaces().spaceForID(14);
    window(editor, 21, {12}, 2, "twelve", 0, 30);
    window(editor, 31, {13}, 2, "thirteen", 0, 30);
    auto items = screen->makeBarItems();
    EXPECT_EQ(pairs(items.compactSpaceItems),
              (std::vector<std::pair<std::uint64_t, std::uint32_t>>{{13, 31}, {12, 21}}));
}

TEST_F(ScreenBarItemsTest, OtherSpacesKeepTheirRememberedOrderThenLastUse) {
    window(editor, 1, {12}, 2, "A", 0, 90);
    window(editor, 2, {12}, 2, "B", 0, 10);
    window(editor, 3, {12}, 2, "C", 5, 50);
    window(editor, 4, {12}, 2, "D", 1, 50);
    model.spaces().rememberedWindowOrderMemory.recordWindowOrder({2, 1}, 12);
    auto items = screen->makeBarItems();
    EXPECT_EQ(
        pairs(items.expandedSpaceItems),
        (std::vector<std::pair<std::uint64_t, std::uint32_t>>{{12, 2}, {12, 1}, {12, 4}, {12, 3}}));
}

TEST_F(ScreenBarItemsTest, ItemTitles) {
    auto nameless = application(502, std::nullopt);
    auto longName = application(503, std::string(100, 'n'));
    struct Case {
        const char* name;
        ApplicationPtr owner;
        std::optional<std::string> title;
        std::string expected;
    };
    const Case cases[] = {
        {"cleaned", editor, "\tReport\nnotes\x01 ", "Report notes"},
        {"blank title: application name", editor, " \n ", "Editor"},
        {"no title, no name", nameless, std::nullopt, "Window 4711"},
        {"long title", editor, std::string(200, 't'), std::string(160, 't')},
        {"long name", longName, std::nullopt, std::string(80, 'n')},
    };
    for (const auto& test : cases) {
        auto made = window(test.owner, 4711, {11}, 2, test.title);
        EXPECT_EQ(barItemTitle(*made), test.expected) << test.name;
    }
}

// Of thousands of windows only those that can show are listed: the first by creation, those of
// the remembered order and the focused ones, in creation order. Read a part at a time, the table
// gives the same lists, without a window that went meanwhile.
TEST_F(ScreenBarItemsTest, OfThousandsOfWindowsOnlyThoseThatCanShowAreListed) {
    // Enough that the parts' keys are cut between parts.
    constexpr std::uint32_t first = 1000;
    constexpr std::uint32_t end = 3000;
    std::vector<WindowPtr> made;
    for (std::uint32_t id = first; id < end; ++id) {
        made.push_back(window(editor, id, {11}, 2, "w", 4000.0 - id)); // later numbers earlier
    }
    made[10]->isFocused = true;
    model.spaces().recordRememberedWindowOrder({1020}, 11);
    auto listed = ids(screen->makeBarItems().windows);
    ASSERT_EQ(listed.size(), maximumListedWindowItems + 2);
    EXPECT_EQ(listed.front(), end - 1);
    EXPECT_EQ(listed[maximumListedWindowItems - 1], end - maximumListedWindowItems);
    EXPECT_EQ((Ids{listed.end()[-2], listed.back()}), (Ids{1020, 1010}));

    auto scan = screen->beginBarItems();
    EXPECT_FALSE(screen->continueBarItems(*scan, 250));
    tarvello::Windows::shared().remove(1020); // read in the first part
    int parts = 1;
    while (!screen->continueBarItems(*scan, 250)) {
        ++parts;
    }
    EXPECT_EQ(parts, 7);
    auto sliced = ids(screen->finishBarItems(*scan).windows);
    listed.erase(listed.end() - 2);
    EXPECT_EQ(sliced, listed) << "the window that went is not listed";
}

// A remembered order of hundreds: only its first 256 listed windows show, though the first of
// them is read in the last part, after the cuts between parts.
TEST_F(ScreenBarItemsTest, OfALongRememberedOrderItsFirstListedWindowsShow) {
    for (std::uint32_t id = 1000; id < 3000; ++id) {
        window(editor, id, {11}, 2, "w", id);
    }
    Ids remembered{2990};
    for (std::uint32_t id = 1300; id < 1900; ++id) {
        remembered.push_back(id);
    }
    model.spaces().recordRememberedWindowOrder(remembered, 11);
    Ids expected;
    for (std::uint32_t id = 1000; id < 1000 + maximumListedWindowItems; ++id) {
        expected.push_back(id);
    }
    for (std::uint32_t id = 1300; id < 1300 + maximumListedWindowItems - 1; ++id) {
        expected.push_back(id);
    }
    expected.push_back(2990);
    auto scan = screen->beginBarItems();
    while (!screen->continueBarItems(*scan, 250)) {
    }
    EXPECT_EQ(ids(screen->finishBarItems(*scan).windows), expected);
    EXPECT_EQ(ids(screen->makeBarItems().windows), expected);
}

TEST_F(ScreenBarItemsTest, NoBarOrSettlingChangesNothing) {
    space(12).lastAccessedWindowID = 98;
    screen->refreshBarItems(WindowsViewSpaceSwitchTransition::none);
    EXPECT_EQ(space(12).lastAccessedWindowID, 98u);
    auto bar = HeadlessBar::make(TarvelloDisplayMode::regular, 2);
    screen->tarvello = bar;
    model.workspace().isDisplayTopologySettling = true;
    screen->refreshBarItems(WindowsViewSpaceSwitchTransition::none);
    EXPECT_EQ(space(12).lastAccessedWindowID, 98u);
    EXPECT_EQ(bar->windowList.touches(), 0u);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(postCount, 0);
}

} // namespace
