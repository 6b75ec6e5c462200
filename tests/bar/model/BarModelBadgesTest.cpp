#include "bar/model/HeadlessBar.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tarvello;

namespace {

using Item = TarvelloSelectableItemID;

TarvelloSpaceItem spaceItem(std::uint64_t spaceID, std::optional<std::uint32_t> windowID) {
    return {spaceID, nullptr, windowID, std::nullopt, false};
}

WindowsViewItem windowItem(std::uint32_t windowID) {
    return {windowID, "w" + std::to_string(windowID), nullptr, false, false, std::nullopt};
}

class BarModelBadgesTest : public ::testing::Test {
protected:
    tarvello::testing::TestEnvironment env;
    std::shared_ptr<HeadlessBar> bar = HeadlessBar::make(TarvelloDisplayMode::regular, 1);
};

TEST_F(BarModelBadgesTest, LettersRunOutAndDigitsAreTheirOwn) {
    std::vector<WindowsViewItem> windows;
    for (std::uint32_t id = 1; id <= 28; ++id) {
        windows.push_back(windowItem(100 + id));
    }
    bar->applyItems(1, {spaceItem(1, 11), spaceItem(2, 12)}, {}, windows);
    bar->shownFeatureItems = {BarFeatureItem::stash, BarFeatureItem::performance,
                              BarFeatureItem::clock};
    ShortcutBadgeLabelCursors labels;
    labels.nextDigit = 8; // earlier bars took "1" to "8"
    bar->presentShortcutBadges(labels);
    const auto& assigned = bar->model->shortcutBadgeLabels;
    EXPECT_EQ(assigned.spaces.size(), 2u);
    EXPECT_EQ(assigned.windows.size(), 24u); // 30 items, 26 letters
    EXPECT_EQ(assigned.windows.back().second, "z");
    EXPECT_EQ(assigned.features,
              (std::vector<std::pair<BarFeatureItem, std::string>>{
                  {BarFeatureItem::stash, "9"}, {BarFeatureItem::performance, "0"}}));
    EXPECT_TRUE(labels.remainingLetters().empty());
    bar->clearShortcutBadges();
    EXPECT_TRUE(bar->model->shortcutBadgeLabels.empty());
    EXPECT_FALSE(bar->activateItemWithBadgeLabel("a"));
}

TEST_F(BarModelBadgesTest, AVanishedWindowsLabelEndsTheSearchAmongWindowsOnly) {
    bar->applyItems(1, {spaceItem(1, 11)}, {}, {windowItem(21)});
    ShortcutBadgeLabelCursors labels;
    bar->presentShortcutBadges(labels);
    ASSERT_EQ(bar->model->shortcutBadgeLabels.windows.front().second, "b");
    bar->applyItems(1, {spaceItem(1, 11)}, {}, {windowItem(22)}); // 21 is gone, labels stay
    EXPECT_FALSE(bar->activateItemWithBadgeLabel("b"));
    EXPECT_FALSE(bar->openContextMenuForBadgeLabel("a")); // Space buttons have no menu here
    EXPECT_TRUE(bar->activateItemWithBadgeLabel("a"));
    EXPECT_EQ(bar->activations, (std::vector<Item>{Item::space(11)}));
}

TEST_F(BarModelBadgesTest, TogglingOtherSpacesNeedsWindowsFromThem) {
    bar->applyItems(1, {spaceItem(1, 11)}, {}, {});
    EXPECT_FALSE(bar->toggleOtherSpaces());
    bar->applyItems(1, {spaceItem(1, 11)}, {spaceItem(1, 11), spaceItem(2, 12)}, {});
    EXPECT_TRUE(bar->toggleOtherSpaces());
    EXPECT_EQ(bar->spaceButtonWindowIDs, (std::vector<std::uint32_t>{11, 12}));
    EXPECT_TRUE(bar->toggleOtherSpaces());
    EXPECT_EQ(bar->spaceButtonWindowIDs, (std::vector<std::uint32_t>{11}));
}

} // namespace
