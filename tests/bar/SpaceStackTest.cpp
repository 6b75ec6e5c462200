#include "bar/BarPanel.h"
#include "bar/SpaceItemButton.h"
#include "bar/SpaceItemHoverTitleController.h"
#include "bar/SpaceStackView.h"
#include "bar/model/SpaceStackLayout.h"
#include "platform/ui/Animator.h"
#include "platform/ui/SyntheticInput.h"
#include "platform/ui/WidgetImage.h"

#include "BarViewTestSupport.h"

#include <gtest/gtest.h>

using namespace tarvello;

namespace {

using Items = std::vector<TarvelloSpaceItem>;

TarvelloSpaceItem space(std::uint64_t spaceID, std::optional<std::uint32_t> windowID,
                        std::string title = "Space", bool current = false) {
    return {spaceID, windowID ? tarvello::testing::BarViewTest::symbolIcon("macwindow") : nullptr,
            windowID, std::move(title), current};
}

TEST(SpaceStackLayoutTest, IdentifiersDividersToolTipsAndSpacing) {
    EXPECT_EQ(spaceItemButtonIdentifier(space(7, 1234)), "space:7:window:1234");
    EXPECT_EQ(spaceItemButtonIdentifier(space(9, std::nullopt)), "space:9:placeholder");

    Items groups{space(1, 11), space(1, 12), space(2, 21), space(3, 31)};
    std::vector<bool> expanded, compact;
    for (std::size_t index = 0; index < groups.size(); ++index) {
        expanded.push_back(showsLeadingGroupDivider(groups, index, true));
        compact.push_back(showsLeadingGroupDivider(groups, index, false));
    }
    EXPECT_EQ(expanded, (std::vector<bool>{false, false, true, true}));
    EXPECT_EQ(compact, (std::vector<bool>{false, false, false, false}));

    EXPECT_EQ(otherSpacesToolTip(false, false), "No windows from other Spaces");
    EXPECT_EQ(otherSpacesToolTip(true, false), "Show windows from other Spaces");
    EXPECT_EQ(otherSpacesToolTip(true, true), "Hide windows from other Spaces");

    EXPECT_EQ(SpaceStackLayout::make(0, false, 42).width, 0);
    EXPECT_EQ(SpaceStackLayout::make(0, false, 42).leadingGap, 0);
    auto two = SpaceStackLayout::make(2, false, 42);
    EXPECT_EQ(two.width, 4 + 28 + 4 + 28 + 1);
    EXPECT_EQ(two.buttons[1], (ViewRect{36, 7, 28, 28}));
    EXPECT_EQ(SpaceStackLayout::make(2, true, 42).width, 4 + 28 + 3 + 28 + 5);
}

class SpaceStackTest : public ::testing::Test, protected tarvello::testing::BarViewTest {
protected:
    SpaceStackTest() {
        // Demo windows are not in the model: the window server is asked for them.
        services->windowFocus.activateThroughWindowServer = [this](std::uint32_t id) {
            activated.push_back(id);
            return false;
        };
        services->showContextMenu = [this](BarPanel&, std::uint32_t id, QWidget&) {
            menus.push_back(id);
        };
        platform::DisplayDescription display;
        display.displayID = 2;
        display.frame = {0, 0, 1280, 800};
        bar = BarPanel::make(display, TarvelloDisplayMode::regular, services);
        bar->orderFrontRegardless();
    }

    std::vector<std::string> identifiers() {
        std::vector<std::string> ids;
        for (auto* button : bar->spaceStackView().buttons()) {
            ids.push_back(button->identifier());
        }
        return ids;
    }
    QPointF centreOf(SpaceItemButton& button) {
        return QPointF(button.mapTo(&bar->window(), button.rect().center()));
    }

    platform::ScopedInstantAnimations animations;
    std::shared_ptr<BarServices> services = std::make_shared<BarServices>();
    std::shared_ptr<BarPanel> bar;
    std::vector<std::uint32_t> activated;
    std::vector<std::uint32_t> menus;
};

TEST_F(SpaceStackTest, AnUnchangedListKeepsEveryButtonAndAMovedWindowGetsANewOne) {
    Items compact{space(5, 51, "Assets"), space(6, 61, "Research")};
    bar->updateSpaceItems(compact, compact);
    auto before = bar->spaceStackView().buttons();
    bar->updateSpaceItems(compact, compact);
    EXPECT_EQ(bar->spaceStackView().buttons(), before);

    Items moved{space(5, 51, "Assets"), space(7, 61, "Research")};
    bar->updateSpaceItems(moved, moved);
    auto after = bar->spaceStackView().buttons();
    EXPECT_EQ(after[0], before[0]);
    EXPECT_NE(after[1], before[1]);
    EXPECT_EQ(identifiers(), (std::vector<std::string>{"space:5:window:51", "space:7:window:61"}));
}

TEST_F(SpaceStackTest, ExpandingShowsEveryWindowWithDividersBetweenSpaces) {
    Items compact{space(1, 11), space(2, 21), space(3, 31)};
    Items expanded{space(1, 11), space(1, 12), space(2, 21), space(3, 31)};
    bar->updateSpaceItems(compact, expanded);
    EXPECT_EQ(bar->spaceDividerToolTip(), "Show windows from other Spaces");
    EXPECT_TRUE(bar->toggleOtherSpaces());
    EXPECT_EQ(bar->spaceDividerToolTip(), "Hide windows from other Spaces");
    std::vector<bool> dividers;
    for (auto* button : bar->spaceStackView().buttons()) {
        dividers.push_back(button->showsLeadingDivider());
    }
    EXPECT_EQ(dividers, (std::vector<bool>{false, false, true, true}));
    ASSERT_TRUE(platform::writeWidgetPng(bar->window(), outputFile("expanded-stack.png"), 2));

    // A press while expanded collapses first, then brings up the window.
    auto* second = bar->spaceStackView().button(12);
    platform::SyntheticInput input(bar->window());
    input.click(centreOf(*second));
    EXPECT_FALSE(bar->model().isOtherSpacesExpanded);
    EXPECT_EQ(activated, (std::vector<std::uint32_t>{12}));
    EXPECT_EQ(bar->spaceStackView().buttons().size(), 3u);

    bar->updateSpaceItems(compact, {});
    EXPECT_FALSE(bar->toggleOtherSpaces());
    EXPECT_EQ(bar->spaceDividerToolTip(), "No windows from other Spaces");
}

TEST_F(SpaceStackTest, APlaceholderIsDisabledAndIgnoresClicks) {
    Items compact{space(5, 51), space(9, std::nullopt, "Empty")};
    bar->updateSpaceItems(compact, compact);
    auto* placeholder = bar->spaceStackView().buttons()[1];
    EXPECT_EQ(placeholder->tag(), 0u);
    EXPECT_FALSE(placeholder->isEnabled());
    EXPECT_TRUE(placeholder->showsPlaceholderDot());
    platform::SyntheticInput input(bar->window());
    input.click(centreOf(*placeholder), Qt::LeftButton, Qt::MetaModifier);
    input.click(centreOf(*placeholder));
    EXPECT_TRUE(activated.empty());
    EXPECT_TRUE(menus.empty());

    auto* window = bar->spaceStackView().buttons()[0];
    input.click(centreOf(*window), Qt::LeftButton, Qt::MetaModifier);
    input.click(centreOf(*window), Qt::RightButton);
    EXPECT_EQ(menus, (std::vector<std::uint32_t>{51, 51}));
    EXPECT_TRUE(activated.empty());
}

TEST_F(SpaceStackTest, HoverShowsTheTitleAndABlankTitleHides) {
    Items compact{space(5, 51, "Assets")};
    bar->updateSpaceItems(compact, compact);
    auto* button = bar->spaceStackView().buttons()[0];
    platform::SyntheticInput input(bar->window());
    input.moveMouse(centreOf(*button));
    EXPECT_EQ(bar->hoverTitle().activeSourceView(), button);
    button->setHoverTitle("   ");
    EXPECT_EQ(bar->hoverTitle().activeSourceView(), nullptr);
    EXPECT_FALSE(bar->hoverTitle().isShown());
}

// Badges appear over the items: a title shown under the resting pointer would cover the first.
TEST_F(SpaceStackTest, BadgesTakeTheHoverTitlesPlace) {
    Items compact{space(5, 51, "Assets")};
    bar->updateSpaceItems(compact, compact);
    platform::SyntheticInput input(bar->window());
    input.moveMouse(centreOf(*bar->spaceStackView().buttons()[0]));
    ASSERT_TRUE(bar->hoverTitle().isShown());
    ShortcutBadgeLabelCursors labels;
    bar->presentShortcutBadges(labels);
    EXPECT_FALSE(bar->hoverTitle().isShown());
}

} // namespace
