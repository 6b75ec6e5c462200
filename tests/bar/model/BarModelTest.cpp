#include "bar/model/BarModel.h"
#include "bar/model/HeadlessBar.h"
#include "bar/model/WindowOrder.h"
#include "platform/core/NotificationCenter.h"
#include "workspace/BarTestDesktop.h"
#include "workspace/core/ModelDidChange.h"

#include <gtest/gtest.h>

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::testing::BarTestDesktop;

namespace {

using Ids = std::vector<std::uint32_t>;
using Transition = WindowsViewSpaceSwitchTransition;

// A regular bar on display 2, showing Space 11; windows of one editor process.
class BarModelTest : public ::testing::Test, protected BarTestDesktop {
protected:
    BarModelTest() {
        bar->updateCurrentSpaceID(11);
        posts = env.notifications().addObserver(tarvelloModelDidChangeNotification,
                                                [this](const Notification&) { ++postCount; });
    }

    WindowPtr at(std::uint32_t id, DesktopRect frame, bool focused = false,
                 ApplicationPtr owner = nullptr) {
        auto made = window(owner ? owner : editor, id, {11}, 2, "w" + std::to_string(id));
        made->frame = frame;
        made->isFocused = focused;
        return made;
    }
    void refresh(const std::vector<WindowPtr>& windows) {
        bar->refreshWindowItems(windows, Transition::none);
    }
    Ids shown() {
        Ids ids;
        for (const auto& item : bar->model->items) {
            ids.push_back(item.windowID);
        }
        return ids;
    }
    Ids remembered() { return model.spaces().rememberedWindowOrderMemory.windowOrder(11); }

    ApplicationPtr editor = application(501, "Editor");
    std::shared_ptr<HeadlessBar> bar = HeadlessBar::make(TarvelloDisplayMode::regular, 2);
    int postCount = 0;
    ObserverToken posts;
    const DesktopRect frame3{100, 100, 800, 600};
};

TEST_F(BarModelTest, AVanishedFocusedWindowKeepsItsPlaceFor018Seconds) {
    auto five = at(5, {0, 0, 500, 400});
    auto twelve = at(12, frame3, true);
    auto nine = at(9, {900, 0, 500, 400});
    refresh({five, twelve, nine});
    EXPECT_EQ(shown(), (Ids{5, 12, 9}));
    refresh({five, nine});
    EXPECT_EQ(shown(), (Ids{5, 12, 9}));
    EXPECT_TRUE(bar->model->items[1].isFocused); // shown as it was
    env.scheduler().advance(0.17);
    EXPECT_EQ(postCount, 0);
    env.scheduler().advance(0.01);
    EXPECT_EQ(postCount, 1);
    refresh({five, nine}); // the refresh that post brings
    EXPECT_EQ(shown(), (Ids{5, 9}));
    refresh({five, nine});
    env.scheduler().advance(1);
    EXPECT_EQ(shown(), (Ids{5, 9}));
    EXPECT_EQ(postCount, 1);
}

// Items made ahead, a part at a time, serve only the refresh of the very windows they were made
// of, once, and only when all are made.
TEST_F(BarModelTest, ItemsMadeAheadServeOnlyTheSameWindows) {
    auto five = at(5, {0, 0, 500, 400});
    auto nine = at(9, {900, 0, 500, 400});
    auto twelve = at(12, frame3);
    auto titles = [&] {
        std::vector<std::string> shown;
        for (const auto& item : bar->model->items) {
            shown.push_back(item.title);
        }
        return shown;
    };
    EXPECT_TRUE(bar->prepareWindowItems({five, nine}, 10));
    refresh({five, twelve});
    EXPECT_EQ(shown(), (Ids{5, 12}));
    EXPECT_EQ(titles(), (std::vector<std::string>{"w5", "w12"}));

    EXPECT_FALSE(bar->prepareWindowItems({five, nine, twelve}, 2));
    refresh({five, nine, twelve}); // not all made: made anew
    EXPECT_EQ(titles(), (std::vector<std::string>{"w5", "w9", "w12"}));

    EXPECT_FALSE(bar->prepareWindowItems({nine, five}, 1));
    EXPECT_FALSE(bar->prepareWindowItems({five, twelve}, 1)); // another list starts over
    EXPECT_TRUE(bar->prepareWindowItems({five, twelve}, 1));
    refresh({five, twelve});
    EXPECT_EQ(shown(), (Ids{5, 12}));
    twelve->title = "renamed";
    refresh({five, twelve});
    EXPECT_EQ(titles(), (std::vector<std::string>{"w5", "renamed"}));
}

// Of thousands of windows the bar lists the first in display order (the remembered order's,
// then the others as given) and the focused one, as the whole list would show them.
TEST_F(BarModelTest, OfThousandsOfWindowsOnlyThoseThatCanShowAreListed) {
    std::vector<WindowPtr> windows;
    for (std::uint32_t id = 1000; id < 1600; ++id) {
        windows.push_back(at(id, frame3, id == 1500));
    }
    model.spaces().recordRememberedWindowOrder({1400, 1300}, 11);
    refresh(windows);
    auto ids = shown();
    ASSERT_EQ(ids.size(), maximumListedWindowItems + 1);
    EXPECT_EQ((Ids{ids[0], ids[1], ids[2]}), (Ids{1400, 1300, 1000}));
    EXPECT_EQ(ids[maximumListedWindowItems - 1], 1000u + maximumListedWindowItems - 3);
    EXPECT_EQ(ids.back(), 1500u);
    EXPECT_TRUE(bar->model->items.back().isFocused);

    // Made ahead, all at once: only those listed are made.
    EXPECT_TRUE(bar->prepareWindowItems(windows, maximumListedWindowItems + 1));
    refresh(windows);
    EXPECT_EQ(shown(), ids);
}

TEST_F(BarModelTest, AReplacingWindowTakesThePlaceAndTheSelection) {
    auto five = at(5, {0, 0, 500, 400});
    auto three = at(3, frame3, true);
    auto nine = at(9, {900, 0, 500, 400});
    refresh({five, three, nine});
    bar->model->setSelectedItemID(TarvelloSelectableItemID::window(3));
    model.spaces().rememberedWindowOrderMemory.recordWindowOrder({5, 3, 9}, 11);
    three->isFocused = false;
    auto twelve = at(12, DesktopRect{102, 99, 801, 598}, true);
    refresh({five, nine, twelve});
    EXPECT_EQ(shown(), (Ids{5, 12, 9}));
    EXPECT_EQ(remembered(), (Ids{5, 12, 9}));
    EXPECT_FALSE(bar->model->heldGhostWindow);
    EXPECT_EQ(bar->model->selectedItemID, TarvelloSelectableItemID::window(12));
    EXPECT_EQ(bar->windowList.selectedWindowID(), 12u);
}

TEST_F(BarModelTest, WhileSuppressedAGhostIsHeldButNoReplacementFound) {
    auto five = at(5, {0, 0, 500, 400});
    auto three = at(3, frame3, true);
    refresh({five, three});
    model.engageBarrier();
    auto twelve = at(12, frame3, true);
    refresh({five, twelve});
    EXPECT_EQ(shown(), (Ids{5, 3, 12}));
    EXPECT_TRUE(bar->model->heldGhostWindow);
    EXPECT_EQ(remembered(), Ids{});
}

TEST_F(BarModelTest, AWindowAlreadyVisibleOrOfAnotherApplicationIsNoReplacement) {
    auto other = application(502, "Other");
    auto three = at(3, frame3, true);
    auto eight = at(8, frame3);
    refresh({three, eight});
    three->isFocused = false;
    eight->isFocused = true;
    refresh({eight});
    EXPECT_TRUE(bar->model->heldGhostWindow); // 8 was shown already: 3 is held instead

    bar = HeadlessBar::make(TarvelloDisplayMode::regular, 2);
    bar->updateCurrentSpaceID(11);
    eight->isFocused = false;
    auto four = at(4, frame3, true);
    refresh({eight, four});
    four->isFocused = false;
    auto foreign = at(14, frame3, true, other);
    refresh({eight, foreign});
    EXPECT_TRUE(bar->model->heldGhostWindow);
    EXPECT_EQ(remembered(), Ids{});
}

TEST_F(BarModelTest, TheRememberedOrderPlacesKnownWindowsFirst) {
    model.spaces().rememberedWindowOrderMemory.recordWindowOrder({5, 3}, 11);
    refresh({at(3, frame3), at(8, frame3), at(5, frame3)});
    EXPECT_EQ(shown(), (Ids{5, 3, 8}));
    EXPECT_EQ(remembered(), (Ids{5, 3})); // ordering alone records nothing
}

TEST_F(BarModelTest, ADraggedOrderIsRecordedWhileSuppressedButNotWhileSettling) {
    refresh({at(3, frame3), at(8, frame3), at(5, frame3)});
    model.engageBarrier();
    bar->model->applyUserWindowOrder({8, 5, 3});
    EXPECT_EQ(remembered(), (Ids{8, 5, 3}));
    EXPECT_EQ(shown(), (Ids{8, 5, 3}));
    model.workspace().isDisplayTopologySettling = true;
    bar->model->applyUserWindowOrder({3, 8});
    EXPECT_EQ(remembered(), (Ids{8, 5, 3}));
    EXPECT_EQ(shown(), (Ids{3, 8}));
}

TEST_F(BarModelTest, UnchangedItemsLeaveTheWindowListUntouched) {
    auto five = at(5, frame3);
    refresh({five});
    auto touches = bar->windowList.touches();
    refresh({five});
    EXPECT_EQ(bar->windowList.touches(), touches);
    five->title = "renamed";
    refresh({five});
    EXPECT_EQ(bar->windowList.applies.back().items.at(0).title, "renamed");
}

TEST_F(BarModelTest, ANewCurrentSpaceForgetsTheGhostAndCollapsesTheOtherSpaces) {
    TarvelloSpaceItem other{12, nullptr, 7, "seven", false};
    bar->updateSpaceItems({other}, {other, {13, nullptr, 8, "eight", false}});
    bar->model->setOtherSpacesExpanded(true);
    EXPECT_EQ(bar->model->spaceItems.size(), 2u);
    auto fronts = bar->frontOrderings;
    bar->updateCurrentSpaceID(11); // the same Space: only ordered front
    EXPECT_TRUE(bar->model->isOtherSpacesExpanded);
    EXPECT_EQ(bar->frontOrderings, fronts + 1);
    bar->updateCurrentSpaceID(12);
    EXPECT_FALSE(bar->model->isOtherSpacesExpanded);
    EXPECT_EQ(bar->model->spaceItems, std::vector<TarvelloSpaceItem>{other});
    bar->updateSpaceItems({other}, {});
    EXPECT_EQ(other.identityKey(), "12:window:7");
    EXPECT_EQ((TarvelloSpaceItem{12, nullptr, std::nullopt, std::nullopt, false}.identityKey()),
              "12:placeholder");

    auto fullscreen = HeadlessBar::make(TarvelloDisplayMode::fullscreen, 2);
    fullscreen->updateCurrentSpaceID(11);
    EXPECT_EQ(fullscreen->frontOrderings, 0u);
}

TEST_F(BarModelTest, ApplyingReadyItemsReplacesEverything) {
    WindowsViewItem focused{7, "seven", nullptr, true, false, std::nullopt};
    WindowsViewItem other{8, "eight", nullptr, false, true, "3"};
    bar->model->setSelectedItemID(TarvelloSelectableItemID::window(9));
    bar->applyItems(20, {}, {}, {other, focused});
    EXPECT_EQ(bar->model->currentSpaceID, 20u);
    EXPECT_EQ(shown(), (Ids{8, 7}));
    EXPECT_EQ(bar->model->selectedItemID, std::nullopt);
    EXPECT_EQ(bar->windowList.selectedWindowID(), 7u);
    EXPECT_EQ(bar->windowList.applies.back().transition, std::nullopt);
}

TEST(WindowPlacementTest, MatchTable) {
    auto context = [](std::int32_t pid, DesktopRect frame) {
        return TarvelloWindowPlacementContext{pid, 2, frame, {11}};
    };
    const DesktopRect reference{100, 100, 800, 600};
    struct Case {
        const char* name;
        TarvelloWindowPlacementContext candidate;
        bool matches;
    };
    const Case cases[] = {
        {"within 3 points", context(7, {102, 99, 801, 598}), true},
        {"by overlap", context(7, {130, 120, 820, 610}), true},
        {"another process", context(8, {102, 99, 801, 598}), false},
        {"another display", {7, 3, DesktopRect{100, 100, 800, 600}, {11}}, false},
        {"display unknown", {7, std::nullopt, DesktopRect{100, 100, 800, 600}, {}}, true},
        {"no frame", {7, 2, std::nullopt, {11}}, false},
        {"far apart", context(7, {300, 300, 800, 600}), false},
        {"much smaller", context(7, {100, 100, 600, 600}), false},
        {"no overlap", context(7, {1000, 1000, 800, 600}), false},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(TarvelloWindowPlacementContext::matches(test.candidate, context(7, reference)),
                  test.matches)
            << test.name;
    }
}

TEST(WindowOrderTest, OrderWindowIDsTable) {
    struct Case {
        const char* name;
        Ids fresh, remembered, visible;
        std::optional<std::uint32_t> focused, replacement;
        Ids display;
        std::optional<Ids> record;
    };
    const Case cases[] = {
        {"no order: model order without repeats", {3, 8, 3, 5}, {}, {}, {}, {}, {3, 8, 5}, {}},
        {"known first", {3, 8, 5}, {5, 3}, {}, {}, {}, {5, 3, 8}, {}},
        {"replacement takes the place",
         {5, 9, 12},
         {5, 3, 9},
         {5, 3, 9},
         3,
         12,
         {5, 12, 9},
         Ids{5, 12, 9}},
        {"replacement of a window the order never knew", {5, 12}, {5}, {}, 3, 12, {5, 12}, {}},
        {"replacement already known", {5, 12}, {5, 12, 3}, {}, 3, 12, {5, 12}, {}},
        {"focused still present", {3, 12}, {3}, {3}, 3, 12, {3, 12}, {}},
        {"close numbers repeated", {11, 10, 12, 10}, {}, {}, {}, {}, {11, 10, 12}, {}},
        {"close numbers, order names absent ones", {11, 10}, {12, 10}, {}, {}, {}, {10, 11}, {}},
        {"far-apart numbers repeated",
         {4000000000, 3, 4000000000, 0x1e00001},
         {0x1e00001, 9},
         {},
         {},
         {},
         {0x1e00001, 4000000000, 3},
         {}},
    };
    for (const auto& test : cases) {
        auto result = orderWindowIDs(test.fresh, test.remembered, test.visible, test.focused,
                                     test.replacement);
        EXPECT_EQ(result.displayOrder, test.display) << test.name;
        EXPECT_EQ(result.rememberedOrder, test.record) << test.name;
    }
}

} // namespace
