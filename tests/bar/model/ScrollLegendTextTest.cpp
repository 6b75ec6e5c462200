#include "bar/model/ScrollLegendText.h"

#include <gtest/gtest.h>

using namespace tarvello;

namespace {

// The text of the runs, with the key parts in brackets.
std::string shown(const std::vector<ScrollLegendRun>& runs) {
    std::string text;
    for (const auto& run : runs) {
        bool key = run.role == ScrollLegendTextRole::statusKey ||
                   run.role == ScrollLegendTextRole::actionKey;
        text += key ? "[" + run.text + "]" : run.text;
    }
    return text;
}

TEST(ScrollLegendTextTest, TheHintStatusNarrowsWithItsRectangle) {
    struct Case {
        HintDisplayRange range;
        double width;
        bool staysOpen;
        const char* expected;
    };
    using R = HintDisplayRange;
    const Case cases[] = {
        {R::expanded, 63, false, "[2/3]"},
        {R::expanded, 64, false, "Range [2/3]"},
        {R::expanded, 100, false, "Range [2/3]"},
        {R::expanded, 104, false, "Hint range [2/3]"},
        {R::wide, 240, true, "Hint range [3/3]"},
        {R::standard, 96, true, "[\u21BB ]hints stay open"},
        {R::standard, 95, true, "[\u21BB ]stays open"},
        {R::standard, 240, false, ""},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(shown(hintStatusRuns(test.range, test.width, test.staysOpen)), test.expected)
            << rawValue(test.range) << " at " << test.width;
    }
}

TEST(ScrollLegendTextTest, EachLayerListsItsKeysWithTheSeparatorBetween) {
    EXPECT_EQ(shown(scrollLegendActionRuns(false, " | ")),
              "[W] window | [/] search | [I] input | [esc] exit");
    EXPECT_EQ(shown(scrollLegendActionRuns(true, " | ")),
              "[= \u2212] size | [\u232B] restore | [P] screenshot | [esc] scroll");
    const auto& spacings = scrollLegendActionsSpacings();
    EXPECT_EQ(std::string(spacings.front().separator), "     \u00B7     ");
    EXPECT_EQ(std::string(spacings.back().separator), " \u00B7 ");
    EXPECT_EQ(spacings.back().fontSize, 10);
}

} // namespace
