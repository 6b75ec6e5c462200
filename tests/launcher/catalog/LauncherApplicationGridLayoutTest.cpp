#include "launcher/catalog/LauncherApplicationGridLayout.h"

#include <gtest/gtest.h>

#include <climits>

namespace tarvello {
namespace {

using Layout = LauncherApplicationGridLayout;

TEST(LauncherApplicationGridLayoutTest, RunningEntriesComeFirstWithSeparator) {
    const auto layout = Layout::make({true, false, true, false}, 4);
    EXPECT_EQ(layout.columns, 4);
    EXPECT_EQ(layout.orderedSourceIndices, (std::vector<int>{0, 2, 1, 3}));
    EXPECT_EQ(layout.slotSourceIndices, (std::vector<std::optional<int>>{0, 2, 1, 3}));
    EXPECT_EQ(layout.separatorSlotIndex, 2);
    EXPECT_EQ(layout.lastRunningSlotIndex, 1);
}

TEST(LauncherApplicationGridLayoutTest, OneSectionHasNoSeparator) {
    for (bool flag : {true, false}) {
        const auto layout = Layout::make({flag, flag, flag}, 4);
        EXPECT_EQ(layout.orderedSourceIndices, (std::vector<int>{0, 1, 2}));
        EXPECT_FALSE(layout.separatorSlotIndex);
        EXPECT_FALSE(layout.lastRunningSlotIndex);
    }
    const auto empty = Layout::make({}, 4);
    EXPECT_TRUE(empty.orderedSourceIndices.empty());
    EXPECT_TRUE(empty.slotSourceIndices.empty());
    EXPECT_FALSE(empty.separatorSlotIndex);
}

TEST(LauncherApplicationGridLayoutTest, FewerThanTwoColumnsBecomeOne) {
    EXPECT_EQ(Layout::make({true}, 0).columns, 1);
    EXPECT_EQ(Layout::make({true}, 1).columns, 1);
    EXPECT_EQ(Layout::make({true}, -3).columns, 1);
    EXPECT_EQ(Layout::make({true}, 2).columns, 2);
}

std::vector<bool> cellsSelectableAt(int count, std::initializer_list<int> selectable) {
    std::vector<bool> cells(static_cast<std::size_t>(count), false);
    for (int index : selectable) {
        cells[static_cast<std::size_t>(index)] = true;
    }
    return cells;
}

TEST(LauncherApplicationGridLayoutTest, NearestSelectableSlot) {
    struct Case {
        const char* name;
        int index;
        std::vector<bool> cells;
        int groupLength;
        std::optional<int> expected;
    };
    const std::vector<Case> cases = {
        {"selectable itself", 4, cellsSelectableAt(30, {4, 5}), 20, 4},
        {"next in its group", 3, cellsSelectableAt(30, {1, 7}), 20, 7},
        {"nothing in the group, first after", 3, cellsSelectableAt(30, {25}), 20, 25},
        {"nearest before, same group", 10, cellsSelectableAt(30, {2}), 20, 2},
        {"later cell of the group before an earlier one", 22, cellsSelectableAt(30, {21, 29}), 20,
         29},
        {"previous group only when nothing after", 25, cellsSelectableAt(30, {3}), 20, 3},
        {"beyond the end searches backwards", 25, cellsSelectableAt(24, {23}), 20, 23},
        {"group start beyond the end", 45, cellsSelectableAt(24, {5}), 20, 5},
        {"negative index starts at 0", -4, cellsSelectableAt(5, {2}), 20, 2},
        {"negative index never looks back", -4, cellsSelectableAt(5, {}), 20, std::nullopt},
        {"nothing selectable", 3, cellsSelectableAt(5, {}), 20, std::nullopt},
        {"no cells", 0, {}, 20, std::nullopt},
        {"zero group", 1, cellsSelectableAt(5, {1}), 0, std::nullopt},
        {"negative group", 1, cellsSelectableAt(5, {1}), -20, std::nullopt},
        {"largest index searches backwards", INT_MAX, cellsSelectableAt(5, {1}), 20, 1},
        {"largest index and group", INT_MAX, cellsSelectableAt(5, {3}), INT_MAX, 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Layout::nearestSelectableSlotIndex(c.index, c.cells, c.groupLength), c.expected)
            << c.name;
    }
}

TEST(LauncherApplicationGridLayoutTest, PrioritizedKeyOrder) {
    using Keys = std::vector<std::string>;
    EXPECT_EQ(prioritizedKeyOrder({"a"}, {"b", "a", "c", "a"}), (Keys{"a", "b", "c"}));
    EXPECT_EQ(prioritizedKeyOrder({"c", "x", "b"}, {"a", "b", "c", "b"}), (Keys{"b", "c", "a"}));
    // An empty reference leaves the list alone, repeats included.
    EXPECT_EQ(prioritizedKeyOrder({}, {"b", "a", "b"}), (Keys{"b", "a", "b"}));
    EXPECT_EQ(prioritizedKeyOrder({"a"}, {}), Keys{});
}

TEST(LauncherApplicationGridLayoutTest, PreservedSelectionKey) {
    const std::vector<std::string> before = {"a", "b", "c", "d"};
    EXPECT_EQ(preservedSelectionKey("c", before, {"d", "c"}), "c");
    EXPECT_EQ(preservedSelectionKey("b", before, {"a", "c", "d"}), "c");
    EXPECT_EQ(preservedSelectionKey("d", before, {"a", "b", "c"}), "c");
    EXPECT_EQ(preservedSelectionKey(std::nullopt, before, {"a"}), std::nullopt);
    EXPECT_EQ(preservedSelectionKey("b", before, {}), std::nullopt);
    EXPECT_EQ(preservedSelectionKey("z", before, {"a"}), std::nullopt);
}

} // namespace
} // namespace tarvello
