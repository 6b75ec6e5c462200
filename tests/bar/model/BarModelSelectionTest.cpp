#include "bar/model/HeadlessBar.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tarvello;

namespace {

using Item = TarvelloSelectableItemID;
using Step = ItemSelectionStep;

TarvelloSpaceItem spaceItem(std::uint64_t spaceID, std::optional<std::uint32_t> windowID) {
    return {spaceID, nullptr, windowID, std::nullopt, false};
}

WindowsViewItem windowItem(std::uint32_t windowID, bool focused = false) {
    return {windowID, "w" + std::to_string(windowID), nullptr, focused, false, std::nullopt};
}

// A bar showing Space buttons for windows 11 and 12 and the windows 21 and 22.
class BarModelSelectionTest : public ::testing::Test {
protected:
    void show(std::optional<std::uint32_t> focused) {
        bar->applyItems(1, {spaceItem(2, 11), spaceItem(3, 12)}, {},
                        {windowItem(21, focused == 21u), windowItem(22, focused == 22u)});
    }
    std::optional<Item> selected() { return bar->selectedItemID(); }

    tarvello::testing::TestEnvironment env;
    std::shared_ptr<HeadlessBar> bar = HeadlessBar::make(TarvelloDisplayMode::regular, 1);
};

TEST_F(BarModelSelectionTest, MovesFromTheFocusedWindowAndStopsOrWrapsAtTheEdges) {
    show(22);
    EXPECT_EQ(
        bar->collectSelectableItemIDs(),
        (std::vector<Item>{Item::space(11), Item::space(12), Item::window(21), Item::window(22)}));
    EXPECT_EQ(bar->moveItemSelection(1, false), Step::atEdge);
    EXPECT_EQ(selected(), std::nullopt);
    EXPECT_EQ(bar->moveItemSelection(1, true), Step::moved);
    EXPECT_EQ(selected(), Item::space(11));
    EXPECT_EQ(bar->moveItemSelection(-1, false), Step::atEdge);
    EXPECT_EQ(bar->moveItemSelection(-1, true), Step::moved);
    EXPECT_EQ(selected(), Item::window(22));
    EXPECT_EQ(bar->windowList.selectedWindowID(), 22u);

    // The first press from the focused window goes to its neighbour, not onto it.
    bar->clearItemSelection();
    EXPECT_EQ(bar->moveItemSelection(-1, false), Step::moved);
    EXPECT_EQ(selected(), Item::window(21));
}

TEST_F(BarModelSelectionTest, WithNothingFocusedAMoveSelectsTheFirstOrLastItem) {
    show(std::nullopt);
    EXPECT_EQ(bar->moveItemSelection(-1, false), Step::moved);
    EXPECT_EQ(selected(), Item::window(22));
    bar->clearItemSelection();
    EXPECT_EQ(bar->moveItemSelection(1, false), Step::moved);
    EXPECT_EQ(selected(), Item::space(11));

    auto rebuilds = bar->spaceStackRebuilds;
    bar->model->setSelectedItemID(Item::space(11));
    EXPECT_EQ(bar->spaceStackRebuilds, rebuilds);
}

TEST_F(BarModelSelectionTest, APlaceholderAloneIsNothingSelectable) {
    show(std::nullopt);
    bar->model->setSelectedItemID(Item::window(21));
    bar->applyItems(1, {spaceItem(2, std::nullopt)}, {}, {});
    bar->model->setSelectedItemID(Item::window(21));
    EXPECT_EQ(bar->moveItemSelection(1, true), Step::nothingSelectable);
    EXPECT_EQ(selected(), std::nullopt);
    EXPECT_FALSE(bar->selectFirstOrLastItem(1));
}

TEST_F(BarModelSelectionTest, CollapsingDropsTheSelectionOfAnotherSpace) {
    bar->applyItems(1, {spaceItem(2, 11)}, {spaceItem(2, 11), spaceItem(2, 13)}, {windowItem(21)});
    bar->model->setOtherSpacesExpanded(true);
    bar->model->setSelectedItemID(Item::space(13));
    bar->model->collapseOtherSpaces();
    EXPECT_EQ(selected(), std::nullopt);
}

TEST_F(BarModelSelectionTest, ActivatingAndMovingTheSelectedWindow) {
    show(21);
    bar->spaceButtonWindowIDs = {11, 12};
    EXPECT_TRUE(bar->activateSelectableItem(Item::space(12)));
    EXPECT_FALSE(bar->activateSelectableItem(Item::space(99)));
    EXPECT_TRUE(bar->activateSelectableItem(Item::window(22)));
    EXPECT_FALSE(bar->activateSelectableItem(Item::window(99)));
    EXPECT_EQ(bar->activations, (std::vector<Item>{Item::space(12), Item::window(22)}));

    // Without a selection the focused window moves.
    EXPECT_FALSE(bar->moveSelectedWindowItem(-1));
    EXPECT_TRUE(bar->moveSelectedWindowItem(3));
    EXPECT_EQ(bar->windowList.lastVisibleWindowIDs(), (std::vector<std::uint32_t>{22, 21}));
    EXPECT_EQ(selected(), Item::window(21));
    EXPECT_FALSE(bar->moveSelectedWindowItem(1));
    bar->model->setSelectedItemID(Item::space(11));
    EXPECT_TRUE(bar->moveSelectedWindowItem(-1)); // a Space selection is ignored
    EXPECT_EQ(bar->windowList.lastVisibleWindowIDs(), (std::vector<std::uint32_t>{21, 22}));
}

} // namespace
