#include "bar/model/WindowListLayout.h"
#include "bar/model/BarLayout.h"
#include "bar/model/HoverTitleGeometry.h"
#include "bar/model/WindowItemButtonLayout.h"

#include <gtest/gtest.h>

using namespace tarvello;
namespace WL = WindowListLayout;

namespace {

using Ids = std::vector<std::uint32_t>;

std::vector<WindowsViewItem> items(std::size_t count, std::optional<std::size_t> focused = {}) {
    std::vector<WindowsViewItem> made;
    for (std::size_t index = 0; index < count; ++index) {
        made.push_back({static_cast<std::uint32_t>(index + 1), "w", nullptr, focused == index});
    }
    return made;
}

// The width that holds exactly `count` minimum-width buttons.
double roomFor(std::size_t count) {
    return 47.0 * static_cast<double>(count) - 3;
}

TEST(WindowListLayoutTest, VisibleWindowsKeepTheFocusedOneInTheLastPlace) {
    EXPECT_EQ(WL::maximumVisibleItemCount(100), 2u);
    EXPECT_EQ(WL::maximumVisibleItemCount(0), 1u);
    EXPECT_EQ(WL::maximumVisibleItemCount(-20), 1u);

    struct Case {
        std::size_t count;
        std::optional<std::size_t> focused;
        double width;
        Ids visible;
    };
    for (const auto& c : std::vector<Case>{
             {5, 3, roomFor(3), {1, 2, 4}},
             {5, 1, roomFor(3), {1, 2, 3}},
             {5, std::nullopt, roomFor(3), {1, 2, 3}},
             {4, 3, roomFor(1), {4}},
             {3, 2, roomFor(5), {1, 2, 3}},
             {0, std::nullopt, 500, {}},
         }) {
        EXPECT_EQ(WL::visibleWindowIDs(items(c.count, c.focused), c.width), c.visible)
            << c.count << " windows, width " << c.width;
    }
}

TEST(WindowListLayoutTest, ButtonWidthsAndContentWidth) {
    EXPECT_EQ(WL::buttonWidth(300, 3), 98);
    EXPECT_EQ(WL::buttonWidth(100, 2), 48);
    EXPECT_EQ(WL::buttonWidth(30, 1), 44);
    EXPECT_EQ(WL::buttonWidth(1000, 3), 140);

    auto laid = WL::layoutButtons({1, 2, 3}, 300, 42);
    EXPECT_EQ(laid.contentWidth, 300);
    ASSERT_EQ(laid.frames.size(), 3u);
    EXPECT_EQ(laid.frames[1].second, (ViewRect{101, 4, 98, 34}));
    EXPECT_EQ(WL::layoutButtons({}, 300, 42).contentWidth, 0);
}

TEST(WindowListLayoutTest, NoDividerBesideTheFocusedWindowUnlessDragging) {
    auto list = items(4, 1);
    std::vector<bool> expected{false, false, true, true};
    for (std::size_t index = 0; index < list.size(); ++index) {
        EXPECT_EQ(WL::showsRightDivider(list, index, false), expected[index]) << index;
        EXPECT_EQ(WL::showsRightDivider(list, index, true), index + 1 < list.size()) << index;
    }
    EXPECT_FALSE(WL::showsRightDivider(items(2, 1), 1, false)); // last, but focused
}

TEST(WindowListLayoutTest, DropIndexAndDraggedOrder) {
    // The first of four 98-point buttons dragged past the last one's middle.
    std::vector<double> others{150, 251, 352};
    EXPECT_EQ(WL::dropIndex(others, 360), 3u);
    EXPECT_EQ(WL::dropIndex(others, 200), 1u);
    EXPECT_EQ(WL::dropIndex({}, 10), 0u);
    EXPECT_EQ(WL::layoutOrder(items(4), {1, 2, 3, 4}, WL::Drag{1, 3}), (Ids{2, 3, 4, 1}));
    EXPECT_EQ(WL::layoutOrder(items(4), {1, 2, 3, 4}, WL::Drag{1, 9}), (Ids{2, 3, 4, 1}));
    EXPECT_EQ(WL::draggedButtonX(500, 10, 300, 98), 202);
    EXPECT_EQ(WL::draggedButtonX(-5, 10, 300, 98), 0);
}

TEST(WindowListLayoutTest, KeyboardMovesOnePlaceAndStopsAtTheEdges) {
    auto list = items(3);
    EXPECT_FALSE(WL::movedItem(list, 1, -1));
    EXPECT_FALSE(WL::movedItem(list, 3, +1));
    EXPECT_FALSE(WL::movedItem(list, 2, 0));
    EXPECT_FALSE(WL::movedItem(list, 9, 1));
    auto moved = WL::movedItem(list, 1, 3);
    ASSERT_TRUE(moved);
    EXPECT_EQ((*moved)[0].windowID, 2u);
    EXPECT_EQ((*moved)[1].windowID, 1u);
}

TEST(WindowListLayoutTest, ButtonsAreReusedByWindowFirst) {
    auto reuse = WL::matchReusableButtons({7, 2, 9}, items(3));
    // Window 2 keeps its button; windows 1 and 3 take the unused ones in order.
    EXPECT_EQ(reuse.buttonForItem, (std::vector<std::optional<std::size_t>>{0, 1, 2}));
    EXPECT_TRUE(reuse.unused.empty());
    auto fewer = WL::matchReusableButtons({3, 1}, items(1));
    EXPECT_EQ(fewer.buttonForItem, (std::vector<std::optional<std::size_t>>{1}));
    EXPECT_EQ(fewer.unused, (std::vector<std::size_t>{0}));
    auto more = WL::matchReusableButtons({}, items(2));
    EXPECT_EQ(more.buttonForItem,
              (std::vector<std::optional<std::size_t>>{std::nullopt, std::nullopt}));
    // Among many items: every button is found however far down its window stands, and a button
    // whose window went serves the first item without one.
    auto spread = WL::matchReusableButtons({5, 1}, items(6));
    EXPECT_EQ(spread.buttonForItem,
              (std::vector<std::optional<std::size_t>>{1, std::nullopt, std::nullopt, std::nullopt,
                                                       0, std::nullopt}));
    auto late = WL::matchReusableButtons({9, 6}, items(6));
    EXPECT_EQ(late.buttonForItem,
              (std::vector<std::optional<std::size_t>>{0, std::nullopt, std::nullopt, std::nullopt,
                                                       std::nullopt, 1}));
    EXPECT_TRUE(late.unused.empty());
}

TEST(WindowItemButtonLayoutTest, CenteredHorizontalPlacement) {
    ViewRect rect{10, 0, 100, 20};
    EXPECT_EQ(centeredHorizontalPlacement(rect, 40.2, 3), (HorizontalPlacement{36, 41}));
    EXPECT_EQ(centeredHorizontalPlacement(rect, 150, 3), (HorizontalPlacement{10, 100}));
    EXPECT_EQ(centeredHorizontalPlacement(rect, -5, 3), (HorizontalPlacement{57, 0}));
    EXPECT_EQ(centeredHorizontalPlacement(rect, 40, 80), (HorizontalPlacement{10, 40}));
}

TEST(WindowItemButtonLayoutTest, NarrowShowsTheIconAloneWideAddsTheTitle) {
    auto narrow = WindowsItemButtonLayout::make(44, 34, {16, 14}, 80, 19);
    EXPECT_FALSE(narrow.showsTitle);
    EXPECT_EQ(narrow.icon, (ViewRect{8, 3, 28, 28}));
    // Over the icon's top right corner, kept inside the button.
    EXPECT_EQ(narrow.notificationBadge, (ViewRect{25, 1, 16, 14}));
    EXPECT_EQ(narrow.rightDivider, (ViewRect{43, 6, 1, 22}));

    auto wide = WindowsItemButtonLayout::make(54, 34, {}, 80, 19);
    EXPECT_TRUE(wide.showsTitle);
    EXPECT_EQ(wide.icon.x, 8);
    EXPECT_EQ(wide.title.x, 40);
    EXPECT_EQ(wide.title.width, 6);

    // The badge follows a short title 3 points after its end.
    auto badged = WindowsItemButtonLayout::make(140, 34, {20, 16}, 30, 19);
    auto text = WindowsItemButtonLayout::titleTextRect(badged.title, 30, 19);
    EXPECT_EQ(badged.notificationBadge.x, text.maxX() + 3);
}

TEST(HoverTitleGeometryTest, SizeAndPlace) {
    EXPECT_EQ(HoverTitleGeometry::fittingSize({30, 16}, 680, 16, 2), (platform::Size{72, 28}));
    EXPECT_EQ(HoverTitleGeometry::fittingSize({680, 160}, 680, 16, 2), (platform::Size{700, 44}));
    EXPECT_EQ(HoverTitleGeometry::maximumTextWidth(1920), 680);
    EXPECT_EQ(HoverTitleGeometry::maximumTextWidth(40), 52);

    platform::DesktopRect visible{0, 25, 1000, 800};
    // Room above: 7 points over the item, centred on it.
    auto above = HoverTitleGeometry::panelOrigin({400, 700, 100, 40}, visible, {120, 28});
    EXPECT_EQ(above, (platform::DesktopPoint{390, 665}));
    // At the top edge: below the item.
    auto below = HoverTitleGeometry::panelOrigin({400, 30, 100, 40}, visible, {120, 28});
    EXPECT_EQ(below.y, 77);
    // Near the right edge: 8 points inside it.
    auto right = HoverTitleGeometry::panelOrigin({960, 700, 40, 40}, visible, {120, 28});
    EXPECT_EQ(right.x + 120, 992);
}

TEST(BarLayoutTest, ItemsFromLeadingToTrailing) {
    auto layout = BarLayout::make(1920, 42, {4, 5, 0, 38, 120, 84});
    EXPECT_EQ(layout.launcherButton, (ViewRect{10, 7, 28, 28}));
    EXPECT_EQ(layout.spaceStack.x, 42);
    EXPECT_EQ(layout.spaceDivider.x, 47);
    EXPECT_EQ(layout.timeDivider, (ViewRect{1902, 0, 18, 42}));
    EXPECT_EQ(layout.clock.x, 1818);
    EXPECT_EQ(layout.performance, (ViewRect{1694, 6, 120, 30}));
    EXPECT_EQ(layout.stash.x, 1652);
    EXPECT_EQ(layout.windows.x, 65);
    EXPECT_EQ(layout.windows.maxX(), 1652);
    // A bar too narrow for its trailing items leaves the window list no room, never less.
    EXPECT_EQ(BarLayout::make(100, 42, {4, 5, 0, 38, 120, 84}).windows.width, 0);
}

} // namespace
