#include "platform/desktop/EventFlags.h"
#include "stash/StashDetailFocus.h"
#include "stash/StashDetailTab.h"
#include "stash/StashItemRowLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvello {
namespace {

using Tab = StashDetailTab;
namespace Flag = platform::EventFlag;

TEST(StashDetailRulesTest, CountTexts) {
    EXPECT_EQ(stashDetailCountText(Tab::stash, 0), "0 items");
    EXPECT_EQ(stashDetailCountText(Tab::stash, 1), "1 item");
    EXPECT_EQ(stashDetailCountText(Tab::clipboard, 2), "2 items");
    EXPECT_EQ(stashDetailCountText(Tab::notes, 1), "1 character");
    EXPECT_EQ(stashDetailCountText(Tab::notes, 12), "12 characters");
}

TEST(StashDetailRulesTest, TabShortcuts) {
    constexpr std::uint16_t two = 19, four = 21, leftBracket = 33, rightBracket = 30, z = 6, c = 8;
    struct Case {
        std::uint16_t keyCode;
        std::uint64_t flags;
        const char* characters;
        Tab active;
        std::optional<Tab> chosen;
    };
    std::vector<Case> cases{
        {two, Flag::command, "2", Tab::notes, Tab::clipboard},
        {four, Flag::command, "4", Tab::stash, std::nullopt},
        {leftBracket, Flag::command | Flag::shift, "{", Tab::stash, Tab::notes},
        {rightBracket, Flag::command | Flag::shift, "}", Tab::notes, Tab::stash},
        {z, Flag::command, "z", Tab::stash, std::nullopt},
        {c, Flag::command, "c", Tab::clipboard, std::nullopt},
        {two, Flag::command | Flag::option, "2", Tab::stash, std::nullopt},
    };
    for (const auto& t : cases) {
        EXPECT_EQ(stashDetailTabForKey(t.keyCode, t.flags, t.characters, t.active), t.chosen)
            << t.keyCode << " " << t.characters;
    }
}

TEST(StashDetailRulesTest, ArrowsAndRebuildsKeepTheFocusOnASensibleRow) {
    EXPECT_EQ(stashDetailSteppedRow(std::nullopt, 1, 3), 0) << "Down from no row: the first";
    EXPECT_EQ(stashDetailSteppedRow(std::nullopt, -1, 3), 2) << "Up from no row: the last";
    EXPECT_EQ(stashDetailSteppedRow(2, 1, 3), 2) << "Down on the last stays";
    EXPECT_EQ(stashDetailSteppedRow(0, -1, 3), 0);
    EXPECT_EQ(stashDetailSteppedRow(1, 1, 0), std::nullopt);

    auto a = platform::UUID::random(), b = platform::UUID::random(), c = platform::UUID::random();
    // The focused item moved to the front: its row keeps the focus.
    EXPECT_EQ(stashDetailRestoredRow({b, 1}, {b, a, c}), 0);
    // The focused item was removed: the row taking its place, or the new last one.
    EXPECT_EQ(stashDetailRestoredRow({b, 1}, {a, c}), 1);
    EXPECT_EQ(stashDetailRestoredRow({c, 2}, {a, b}), 1);
    EXPECT_EQ(stashDetailRestoredRow({c, 0}, {}), std::nullopt) << "the only one: no row";
    EXPECT_EQ(stashDetailRestoredRow({}, {a, b}), std::nullopt);
}

TEST(StashDetailRulesTest, RowLayoutByWidth) {
    auto compact = StashItemRowLayout::make(50, 38, true);
    EXPECT_EQ(compact.icon, (StashRowFrame{15, 9, 20, 20}));
    EXPECT_FALSE(compact.title);
    EXPECT_FALSE(compact.sourceIcon);

    auto titled = StashItemRowLayout::make(60, 38, true);
    EXPECT_EQ(titled.icon.x, 8);
    ASSERT_TRUE(titled.title);
    EXPECT_EQ(*titled.title, (StashRowFrame{32, 0, 20, 38}));
    EXPECT_FALSE(titled.sourceIcon) << "the source icon needs 92 points";

    auto sourced = StashItemRowLayout::make(92, 38, true);
    EXPECT_EQ(sourced.sourceIcon, (StashRowFrame{8, 10, 18, 18}));
    EXPECT_EQ(sourced.icon.x, 34);
    EXPECT_FALSE(StashItemRowLayout::make(300, 38, false).sourceIcon) << "and a source";

    EXPECT_EQ(StashItemRowLayout::make(3, 38, false).icon.width, 0);
}

} // namespace
} // namespace tarvello
