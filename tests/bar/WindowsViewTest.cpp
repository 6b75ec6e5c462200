#include "bar/WindowsView.h"
#include "bar/WindowsItemButton.h"
#include "platform/ui/Animator.h"
#include "platform/ui/ReduceMotion.h"
#include "platform/ui/SyntheticInput.h"

#include "BarViewTestSupport.h"

#include <gtest/gtest.h>

using namespace tarvello;
using platform::SyntheticInput;
using Transition = WindowsViewSpaceSwitchTransition;

namespace {

using Ids = std::vector<std::uint32_t>;

class WindowsViewTest : public ::testing::Test, protected tarvello::testing::BarViewTest {
protected:
    WindowsViewTest() {
        view.resize(400, 42);
        view.actionHandler = [this](std::uint32_t id) { activated.push_back(id); };
        view.reorderHandler = [this](const Ids& order) { reorders.push_back(order); };
        view.contentWidthDidChange = [this](double width) { widths.push_back(width); };
        view.contextMenuHandler = [this](std::uint32_t id, QWidget&) { menus.push_back(id); };
        view.show();
    }

    QPointF centreOf(std::uint32_t id) {
        auto* button = view.itemButton(id);
        return button ? QPointF(button->geometry().center()) : QPointF();
    }
    std::vector<WindowsItemButton*> buttons() { return view.itemButtons(); }

    platform::ScopedInstantAnimations animations;
    WindowsView view;
    SyntheticInput input{view};
    Ids activated;
    std::vector<Ids> reorders;
    std::vector<double> widths;
    Ids menus;
};

TEST_F(WindowsViewTest, LaysOutButtonsAndReportsTheContentWidthOnlyWhenItChanges) {
    view.resize(300, 42);
    widths.clear();
    view.applyItems(items(3, 1), std::nullopt);
    ASSERT_EQ(buttons().size(), 3u);
    EXPECT_EQ(view.itemButton(2)->geometry(), QRect(101, 4, 98, 34));
    EXPECT_EQ(view.lastVisibleWindowIDs(), (Ids{1, 2, 3}));
    EXPECT_EQ(view.itemButton(2)->objectName(), "2");
    // Dividers: none beside the focused window, the last one shows its own.
    EXPECT_EQ(view.itemButton(1)->appliedRightDividerShown(), false);
    EXPECT_EQ(view.itemButton(2)->appliedRightDividerShown(), false);
    EXPECT_EQ(view.itemButton(3)->appliedRightDividerShown(), true);
    view.refreshItemButtonStates();
    view.setNeedsLayout();
    EXPECT_EQ(widths, (std::vector<double>{300}));

    view.applyItems({}, std::nullopt);
    EXPECT_TRUE(buttons().empty());
    EXPECT_EQ(widths.back(), 0);
}

TEST_F(WindowsViewTest, OnlyTheWindowsThatFitShowAndTheFocusedOneStaysInView) {
    view.resize(47 * 3 - 3, 42);
    view.applyItems(items(5, 3), std::nullopt);
    EXPECT_EQ(view.lastVisibleWindowIDs(), (Ids{1, 2, 4}));
    EXPECT_TRUE(!view.itemButton(3) || view.itemButton(3)->isHidden());
    EXPECT_EQ(view.focusedVisibleWindowID(), 4u);
    std::vector<std::uint32_t> ordered;
    for (auto* button : view.orderedItemButtons()) {
        ordered.push_back(button->windowID());
    }
    EXPECT_EQ(ordered, (Ids{1, 2, 4}));

    // Some windows do not fit: a press activates at once and never drags.
    input.press(centreOf(1));
    EXPECT_EQ(activated, (Ids{1}));
    input.moveMouse(centreOf(1) + QPointF(30, 0), Qt::LeftButton);
    input.release(centreOf(1) + QPointF(30, 0));
    EXPECT_FALSE(view.isDragging());
    EXPECT_EQ(activated, (Ids{1}));
    EXPECT_TRUE(reorders.empty());
}

TEST_F(WindowsViewTest, ASmallMoveClicksAndFourPointsDrag) {
    view.applyItems(items(4), std::nullopt);
    auto start = centreOf(2);
    input.press(start);
    input.moveMouse(start + QPointF(3.9, 0), Qt::LeftButton);
    input.release(start + QPointF(3.9, 0));
    EXPECT_EQ(activated, (Ids{2}));
    EXPECT_TRUE(reorders.empty());

    input.press(start);
    input.moveMouse(start + QPointF(4, 0), Qt::LeftButton);
    EXPECT_TRUE(view.isDragging());
    EXPECT_EQ(view.itemButton(2)->alpha(), WindowsView::draggedButtonAlpha);
    input.release(start + QPointF(4, 0));
    EXPECT_EQ(activated, (Ids{2}));
    EXPECT_EQ(reorders, (std::vector<Ids>{{1, 2, 3, 4}}));
    EXPECT_EQ(view.itemButton(2)->alpha(), 1);
}

TEST_F(WindowsViewTest, TheFirstOfFourDroppedPastTheLastsMiddleLandsLast) {
    view.applyItems(items(4), std::nullopt);
    auto lastMiddle = centreOf(4).x();
    input.drag(centreOf(1), QPointF(lastMiddle + 5, 20), 6);
    EXPECT_EQ(view.dropIndex(), 3u);
    EXPECT_FALSE(view.isDragging());
    EXPECT_EQ(reorders, (std::vector<Ids>{{2, 3, 4, 1}}));
    Ids order;
    for (const auto& item : view.items()) {
        order.push_back(item.windowID);
    }
    EXPECT_EQ(order, (Ids{2, 3, 4, 1}));
    EXPECT_LT(view.itemButton(4)->x(), view.itemButton(1)->x());
}

TEST_F(WindowsViewTest, AListAppliedMidDragRebuildsWithoutAnimationAndTheDragGoesOn) {
    view.applyItems(items(3), std::nullopt);
    auto* dragged = view.itemButton(1);
    input.press(centreOf(1));
    input.moveMouse(centreOf(1) + QPointF(10, 0), Qt::LeftButton);
    ASSERT_TRUE(view.isDragging());
    auto created = view.buttonsCreated();
    animations.animator().clearRecords();

    view.applyItems(items(3), Transition::towardLaterSpace);
    EXPECT_EQ(view.buttonsCreated(), created + 3);
    EXPECT_TRUE(animations.animator().records(view).empty());
    EXPECT_TRUE(view.isDragging());
    input.moveMouse(QPointF(390, 20), Qt::LeftButton);
    input.release(QPointF(390, 20));
    EXPECT_EQ(reorders, (std::vector<Ids>{{2, 3, 1}}));
    EXPECT_EQ(view.itemButtons().size(), 3u);
    EXPECT_EQ(view.itemButton(1) == dragged, false);
    EXPECT_FALSE(view.itemButton(1)->isHidden());
}

TEST_F(WindowsViewTest, EqualListsKeepEveryButtonAndReorderingKeepsThemByWindow) {
    view.applyItems(items(3), std::nullopt);
    auto before = buttons();
    auto created = view.buttonsCreated();
    auto moves = view.frameChanges();
    view.applyItems(items(3), std::nullopt);
    EXPECT_EQ(buttons(), before);
    EXPECT_EQ(view.buttonsCreated(), created);
    EXPECT_EQ(view.frameChanges(), moves);

    auto* second = view.itemButton(2);
    auto swapped = items(3);
    std::swap(swapped[0], swapped[1]);
    view.applyItems(swapped, std::nullopt);
    EXPECT_EQ(view.itemButton(2), second);
    EXPECT_EQ(view.itemButton(2)->x(), 0);
    EXPECT_EQ(view.buttonsCreated(), created);
}

// Thousands of windows: only those that fit get a widget, in each kind of rebuild, and those that
// come into view when the bar grows get theirs then.
TEST_F(WindowsViewTest, OnlyTheItemsThatFitGetButtonsAndMoreComeWhenTheBarGrows) {
    auto many = items(5000, 1);
    view.resize(47 * 4 - 3, 42);
    view.applyItems(many, std::nullopt);
    EXPECT_EQ(view.lastVisibleWindowIDs(), (Ids{1, 2, 3, 4}));
    EXPECT_LE(view.buttonsCreated(), 4u);
    view.applyItems(many, Transition::towardLaterSpace);
    EXPECT_LE(view.itemButtons().size(), 4u);

    view.resize(47 * 6 - 3, 42);
    EXPECT_EQ(view.lastVisibleWindowIDs(), (Ids{1, 2, 3, 4, 5, 6}));
    for (auto id : view.lastVisibleWindowIDs()) {
        ASSERT_TRUE(view.itemButton(id));
        EXPECT_FALSE(view.itemButton(id)->isHidden());
    }
    EXPECT_LE(view.itemButtons().size(), 6u);
    EXPECT_LT(view.buttonsCreated(), 20u);
}

TEST_F(WindowsViewTest, ASpaceSwitchFadesAndSlidesUnlessMotionIsReduced) {
    struct Case {
        Transition transition;
        bool reduceMotion;
        std::optional<double> slideFrom;
    };
    for (const auto& c : std::vector<Case>{
             {Transition::towardLaterSpace, false, 14},
             {Transition::towardEarlierSpace, false, -14},
             {Transition::towardLaterSpace, true, std::nullopt},
             {Transition::unknownDirection, false, std::nullopt},
         }) {
        platform::ScopedReduceMotion reduce(c.reduceMotion);
        animations.animator().clearRecords();
        view.applyItems(items(2), c.transition);
        auto records = animations.animator().records(view);
        ASSERT_EQ(records.size(), c.slideFrom ? 2u : 1u);
        EXPECT_EQ(records[0].key, "windowsViewSpaceSwitchFade");
        EXPECT_EQ(records[0].from, 0);
        EXPECT_EQ(records[0].to, 1);
        EXPECT_EQ(records[0].duration, 0.18);
        EXPECT_EQ(records[0].timingCurve, (platform::TimingCurve{0.16, 1, 0.3, 1}));
        if (c.slideFrom) {
            EXPECT_EQ(records[1].key, "windowsViewSpaceSwitchSlide");
            EXPECT_EQ(records[1].from, *c.slideFrom);
            EXPECT_EQ(records[1].to, 0);
        }
        // Instant animations end where they should: in place and opaque.
        EXPECT_EQ(view.itemButton(1)->x(), 0);
        EXPECT_EQ(view.graphicsEffect(), nullptr);
    }
    animations.animator().clearRecords();
    view.applyItems(items(3), Transition::none);
    EXPECT_TRUE(animations.animator().records(view).empty());
}

TEST_F(WindowsViewTest, KeyboardMoveReportsTheNewOrder) {
    view.resize(300, 42);
    view.applyItems(items(3), std::nullopt);
    EXPECT_FALSE(view.moveItem(1, -1));
    EXPECT_TRUE(reorders.empty());
    EXPECT_TRUE(view.moveItem(1, 1));
    EXPECT_EQ(reorders, (std::vector<Ids>{{2, 1, 3}}));
    EXPECT_EQ(view.itemButton(1)->x(), 101);
}

TEST_F(WindowsViewTest, RightAndControlClicksOpenTheContextMenuAndNeverDrag) {
    view.applyItems(items(3), std::nullopt);
    input.press(centreOf(2), Qt::RightButton);
    input.release(centreOf(2), Qt::RightButton);
    // The Super key stands for Control.
    input.press(centreOf(3), Qt::LeftButton, Qt::MetaModifier);
    input.moveMouse(centreOf(3) + QPointF(20, 0), Qt::LeftButton);
    input.release(centreOf(3) + QPointF(20, 0), Qt::LeftButton, Qt::MetaModifier);
    EXPECT_EQ(menus, (Ids{2, 3}));
    EXPECT_TRUE(activated.empty());
    EXPECT_TRUE(reorders.empty());
    EXPECT_FALSE(view.isDragging());
}

} // namespace
