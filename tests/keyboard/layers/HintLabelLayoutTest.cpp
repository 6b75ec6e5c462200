#include "keyboard/layers/HintLabelLayout.h"

#include <gtest/gtest.h>

namespace tarvello {
namespace {

using platform::ScreenRect;
using platform::Size;

const ScreenRect display{0, 0, 1920, 1080};
const Size twoLetters{30, 16};

HintLabelLayoutInput input(std::vector<ScreenRect> elements, std::vector<bool> extras = {}) {
    HintLabelLayoutInput made;
    made.displays = {display};
    made.labelSizes.assign(elements.size(), twoLetters);
    made.isMenuBarExtra = extras.empty() ? std::vector<bool>(elements.size(), false) : extras;
    made.elementFrames = std::move(elements);
    return made;
}

TEST(HintLabelLayout, AppearancesFollowTheRoleTable) {
    using Fill = HintControlAppearance::Fill;
    struct Case {
        const char* role;
        Fill fill;
        std::optional<std::string> symbol;
    };
    for (const auto& c : {Case{"AXLink", Fill::link, "arrow.up.forward"},
                          Case{"AXTextArea", Fill::textInput, "character.cursor.ibeam"},
                          Case{"AXSearchField", Fill::textInput, "magnifyingglass"},
                          Case{"AXRadioButton", Fill::toggle, "circle.circle"},
                          Case{"AXMenuItem", Fill::invertedBadge, "chevron.down"},
                          Case{"AXStepper", Fill::invertedBadge, "slider.horizontal.3"},
                          Case{"AXButton", Fill::invertedBadge, "cursorarrow.click"},
                          Case{"AXGroup", Fill::invertedBadge, std::nullopt},
                          Case{"", Fill::invertedBadge, std::nullopt},
                          Case{"axlink", Fill::invertedBadge, std::nullopt}}) {
        EXPECT_EQ(HintControlAppearance::forRole(c.role), (HintControlAppearance{c.fill, c.symbol}))
            << c.role;
    }
}

TEST(HintLabelLayout, SizesHaveAMinimumAndGlyphsAddFifteen) {
    EXPECT_EQ(hintLabelSize(6.2, false), (Size{16, 16}));
    EXPECT_EQ(hintLabelSize(14.3, false), (Size{24, 16}));
    EXPECT_EQ(hintLabelSize(14.3, true).width - hintLabelSize(14.3, false).width, 15);
}

TEST(HintLabelLayout, ListsAreCutToTheShortestAndUnusableClipsIgnored) {
    auto made = input({{100, 100, 50, 20},
                       {300, 100, 50, 20},
                       {500, 100, 50, 20},
                       {700, 100, 50, 20},
                       {900, 100, 50, 20}});
    made.labelSizes.pop_back();
    EXPECT_EQ(layoutHintLabels(made).size(), 4u);

    for (auto clip : {ScreenRect{0, 500, 1920, 10}, ScreenRect{3000, 3000, 200, 200}}) {
        auto clipped = input({{100, 1075, 50, 20}});
        clipped.clipFrame = clip;
        // Clamped into the whole display, not into the clip.
        EXPECT_EQ(layoutHintLabels(clipped)[0].frame, (ScreenRect{100, 1064, 30, 16}));
    }
    auto kept = input({{100, 400, 50, 20}});
    kept.clipFrame = ScreenRect{150, 300, 400, 200};
    EXPECT_EQ(layoutHintLabels(kept)[0].frame, (ScreenRect{150, 412, 30, 16}));
}

TEST(HintLabelLayout, OverlappingLabelsMoveDownThenRight) {
    // Both labels start at (100, 412); the later in reading order gives way.
    auto placed = layoutHintLabels(input({{100, 400, 50, 20}, {102, 398, 50, 20}}));
    EXPECT_EQ(placed[0].frame, (ScreenRect{100, 412, 30, 16}));
    EXPECT_EQ(placed[1].frame, (ScreenRect{102, 392, 30, 16}));

    auto bottom = input({{100, 2, 50, 20}, {102, 0, 50, 20}});
    bottom.clipFrame = ScreenRect{90, 0, 400, 300};
    placed = layoutHintLabels(bottom);
    EXPECT_EQ(placed[0].frame, (ScreenRect{100, 14, 30, 16}));
    EXPECT_EQ(placed[1].frame, (ScreenRect{134, 12, 30, 16})) << "back up and right by 32";
}

TEST(HintLabelLayout, ThreeAlignedRowsFormAColumnTwoDoNot) {
    auto rows =
        layoutHintLabels(input({{100, 500, 300, 10}, {110, 490, 300, 10}, {114, 480, 300, 10}}));
    EXPECT_EQ(rows[0].frame, (ScreenRect{100, 502, 30, 16}));
    EXPECT_EQ(rows[1].frame, (ScreenRect{100, 484, 30, 16}));
    EXPECT_EQ(rows[2].frame, (ScreenRect{100, 466, 30, 16}));

    auto two = layoutHintLabels(input({{100, 500, 300, 10}, {110, 490, 300, 10}}));
    EXPECT_EQ(two[1].frame.x, 110) << "no column: moved down only";
}

TEST(HintLabelLayout, StatusItemsShareOneRow) {
    auto placed = layoutHintLabels(input(
        {{1500, 1056, 20, 24}, {1480, 1050, 30, 30}, {1540, 1056, 24, 24}}, {true, true, true}));
    EXPECT_EQ(placed[1].frame, (ScreenRect{1480, 1034, 30, 16}));
    EXPECT_EQ(placed[0].frame, (ScreenRect{1512, 1034, 30, 16})) << "2 pt right of the first";
    EXPECT_EQ(placed[2].frame, (ScreenRect{1544, 1034, 30, 16}));
}

TEST(HintLabelLayout, LabelsGoToTheDisplayOfTheirCentreElseOverlapElseTheFirst) {
    auto made = input({{1910, 500, 50, 20}, {100, 100, 50, 20}});
    made.displays = {{0, 0, 1920, 1080}, {1920, 0, 1440, 900}};
    auto placed = layoutHintLabels(made);
    EXPECT_EQ(placed[0].display, 1u) << "the label's centre at x 1925 lies on the second";
    EXPECT_EQ(placed[1].display, 0u);

    made.displays = {{0, 0, 1920, 1080}, {1960, 0, 1440, 900}};
    made.elementFrames = {{1935, 500, 50, 20}, {5000, 5000, 10, 10}};
    placed = layoutHintLabels(made);
    EXPECT_EQ(placed[0].display, 1u) << "centre in the gap, overlapping the second";
    EXPECT_EQ(placed[1].display, 0u) << "touching none";
}

TEST(HintLabelLayout, ReadingOrderGoesDownRowsWithinFourPoints) {
    std::vector<ScreenRect> frames{
        {300, 500, 10, 10}, {100, 503, 10, 10}, {200, 900, 10, 10}, {50, 100, 10, 10}};
    EXPECT_EQ(hintReadingOrder(frames), (std::vector<std::size_t>{2, 1, 0, 3}));
}

TEST(HintLabelLayout, TheRangePillSitsBelowTheMenuBar) {
    EXPECT_EQ(hintRangeStatusText(HintDisplayRange::expanded), "Hint range 2/3");
    EXPECT_EQ(hintRangeStatusText(HintDisplayRange::wide), "Hint range 3/3");
    const ScreenRect second{1920, 0, 1440, 900};
    auto frame = hintRangeStatusFrame(80.4, second, {1920, 0, 1440, 875});
    EXPECT_EQ(frame, (ScreenRect{669, 839, 103, 24}));
}

} // namespace
} // namespace tarvello
