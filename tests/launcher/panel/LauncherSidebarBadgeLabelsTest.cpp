#include "LauncherContentTestSupport.h"
#include "launcher/panel/LauncherPanelContentModel.h"

#include <gtest/gtest.h>

namespace tarvello {
namespace {

using Row = LauncherSidebarRow;

Row action(bool enabled = true) {
    return Row::applicationAction(
        {LauncherSidebarApplicationAction::open, "Open", "⌘O", "x", enabled});
}

class LauncherSidebarBadgeLabelsTest : public ::testing::Test {
protected:
    LauncherSidebarBadgeLabelsTest() {
        world.present(30);
        model.refreshForPresentation();
    }
    std::vector<int> range(int first, int last) const {
        std::vector<int> rows;
        for (int row = first; row <= last; ++row) {
            rows.push_back(row);
        }
        return rows;
    }
    std::map<int, std::string> digits() const { return model.sidebarBadgeLabelsByRow; }

    testing::ContentWorld world;
    LauncherPanelContentModel& model = world.model;
};

TEST_F(LauncherSidebarBadgeLabelsTest, GridTilesOfThePageGetLettersAndATypedCapitalPicksOne) {
    model.assignBadgeLabels({});
    const auto page = model.entriesOnPage(0);
    ASSERT_EQ(page.size(), 20u);
    EXPECT_EQ(model.gridBadgeLabelsBySelectionKey.size(), 20u);
    EXPECT_EQ(model.gridBadgeLabelsBySelectionKey.at(page.front().selectionKey()), "a");
    EXPECT_EQ(model.gridBadgeLabelsBySelectionKey.at(page.back().selectionKey()), "t");
    EXPECT_TRUE(model.activateBadge("A"));
    EXPECT_EQ(model.selectedEntryKey, page.front().selectionKey());
}

TEST_F(LauncherSidebarBadgeLabelsTest, TenVisibleSelectableRowsGetTheDigitsInOrder) {
    model.cachedSidebarRows = {Row::sectionHeader("H")};
    for (int row = 0; row < 12; ++row) {
        model.cachedSidebarRows.push_back(action(row != 2));
    }
    const auto changed = model.assignBadgeLabels(range(0, 12));
    // Row 3 is disabled: it takes no digit and uses none up.
    const std::map<int, std::string> expected{{1, "1"}, {2, "2"}, {4, "3"}, {5, "4"},  {6, "5"},
                                              {7, "6"}, {8, "7"}, {9, "8"}, {10, "9"}, {11, "0"}};
    EXPECT_EQ(digits(), expected);
    EXPECT_EQ(model.sidebarBadgeRowByCharacter.at("0"), 11);
    EXPECT_EQ(changed, (std::vector<int>{1, 2, 4, 5, 6, 7, 8, 9, 10, 11}));
}

TEST_F(LauncherSidebarBadgeLabelsTest, ScrollingMovesTheDigitsAndRedrawsRowsThatLostTheirs) {
    model.cachedSidebarRows.assign(20, action());
    model.assignBadgeLabels(range(0, 9));
    const auto changed = model.assignBadgeLabels(range(5, 16));
    EXPECT_EQ(model.sidebarBadgeLabelsByRow.at(5), "1");
    EXPECT_EQ(model.sidebarBadgeLabelsByRow.count(15), 0u);
    EXPECT_EQ(changed, range(0, 14)) << "rows 0-4 lost their digit, 10-14 gained one";
    const auto outside = model.assignBadgeLabels({-1, 25, 3});
    EXPECT_EQ(digits(), (std::map<int, std::string>{{3, "1"}})) << "rows not shown are skipped";
    EXPECT_EQ(outside.front(), 3);
}

TEST_F(LauncherSidebarBadgeLabelsTest, LeavingBadgeModeEmptiesEveryMap) {
    model.cachedSidebarRows.assign(3, action());
    model.assignBadgeLabels(range(0, 2));
    model.hideBadges();
    EXPECT_EQ(model.assignBadgeLabels(range(0, 2)), range(0, 2))
        << "the rows that carried digits are redrawn once";
    EXPECT_TRUE(model.gridBadgeLabelsBySelectionKey.empty());
    EXPECT_TRUE(model.gridBadgeEntryByCharacter.empty());
    EXPECT_TRUE(model.sidebarBadgeLabelsByRow.empty());
    EXPECT_TRUE(model.sidebarBadgeRowByCharacter.empty());
    EXPECT_FALSE(model.activateBadge("1"));
}

} // namespace
} // namespace tarvello
