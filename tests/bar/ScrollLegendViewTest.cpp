#include "bar/TarvelloScrollLegendView.h"
#include "bar/WindowsItemButton.h"
#include "bar/WindowsView.h"
#include "foundation/TarvelloSettingsKeys.h"
#include "platform/ui/WidgetImage.h"

#include "BarLayersTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tarvello;
using Legend = TarvelloScrollLegendView;

namespace {

class ScrollLegendViewTest : public ::testing::Test, protected tarvello::testing::BarLayersTest {
protected:
    std::shared_ptr<BarPanel> demoBar() {
        auto bar = make({0, 0, 1280, 800});
        bar->applyItems(8001, spaces(2, 11), {}, demoItems());
        bar->orderFrontRegardless();
        return bar;
    }
};

TEST_F(ScrollLegendViewTest, AHintPromptTakesTheRoomBetweenTheWindowsAndTheStash) {
    auto bar = demoBar();
    bar->presentHintPrompt(HintDisplayRange::expanded);
    auto& legend = bar->scrollModeLegendView();
    EXPECT_FALSE(legend.isHidden());
    EXPECT_EQ(legend.alpha(), 1);
    auto records = animations.animator().records(legend);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].duration, 0.18);
    EXPECT_EQ(records[0].to, 1);

    auto size = Legend::measureHintStatusText(HintDisplayRange::expanded);
    auto prompt = std::get<Legend::HintPrompt>(legend.presentation());
    EXPECT_EQ(prompt.statusRect, bar->scrollLegendFrame(size.width(), size.height()));
    EXPECT_NEAR(prompt.statusRect.right(), bar->contentLayout().stash.minX() - 8, 1)
        << "8 points before the Stash button";
    EXPECT_EQ(prompt.statusRect.width(), std::ceil(size.width()));
    EXPECT_GT(size.width(), 60);

    // Clicks go through the legend to the bar's items.
    auto* button = bar->windowsView().itemButton(900002);
    auto centre = button->mapTo(&bar->window(), QPoint(button->width() / 2, 20));
    EXPECT_TRUE(legend.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(bar->window().childAt(centre), button);

    bar->hideScrollLegend();
    EXPECT_TRUE(legend.isHidden());
    EXPECT_EQ(legend.alpha(), 0);
}

TEST_F(ScrollLegendViewTest, TheStatusNarrowsAndStaysOpenOnlyWhenSet) {
    Legend legend;
    legend.resize(600, 42);
    legend.setAlpha(1);
    auto drawn = [&](HintDisplayRange range, double width) {
        legend.setPresentation(Legend::HintPrompt{range, QRectF(100, 12, width, 18)});
        platform::renderWidget(legend);
        return legend.lastTextFrame();
    };
    auto alone = drawn(HintDisplayRange::expanded, 63);
    auto range = drawn(HintDisplayRange::expanded, 64);
    auto hintRange = drawn(HintDisplayRange::expanded, 104);
    EXPECT_LT(alone.width(), range.width());
    EXPECT_LT(range.width(), hintRange.width());
    EXPECT_LE(hintRange.width(), 104);
    EXPECT_NEAR(hintRange.center().x(), 100 + 52, 0.5) << "centred in its rectangle";
    EXPECT_EQ(hintRange.top(), 12) << "from the rectangle's top";

    EXPECT_TRUE(drawn(HintDisplayRange::standard, 200).isEmpty()) << "hints do not stay open";
    EXPECT_TRUE(Legend::measureHintStatusText(HintDisplayRange::standard).isEmpty());
    env.defaults().set(std::string(TarvelloSettingsKeys::hintModeStaysOpen), true);
    auto open = drawn(HintDisplayRange::standard, 96);
    auto shorter = drawn(HintDisplayRange::standard, 95);
    EXPECT_GT(open.width(), shorter.width());
    EXPECT_FALSE(Legend::measureHintStatusText(HintDisplayRange::standard).isEmpty());
    EXPECT_TRUE(drawn(HintDisplayRange::wide, 0).isEmpty()) << "a rectangle without area";
}

TEST_F(ScrollLegendViewTest, TheKeyListTightensAndATooNarrowOneStillDrawsFromTheLeft) {
    Legend legend;
    legend.setAlpha(1);
    legend.setPresentation(Legend::Actions{false});
    legend.resize(1200, 42);
    platform::renderWidget(legend);
    EXPECT_EQ(legend.lastActionsFontSize(), 12);
    EXPECT_NEAR(legend.lastTextFrame().center().x(), 600, 0.5);
    legend.resize(120, 42);
    platform::renderWidget(legend);
    EXPECT_EQ(legend.lastActionsFontSize(), 10);
    EXPECT_EQ(legend.lastTextFrame().left(), 8);
    EXPECT_GT(legend.lastTextFrame().width(), 120 - 16);
}

TEST_F(ScrollLegendViewTest, RendersBothLegendsOverTheDemoBarInBothAppearances) {
    env.defaults().set(std::string(TarvelloSettingsKeys::hintModeStaysOpen), true);
    for (auto [style, name] : {std::pair{TarvelloSettings::InterfaceStyle::light, "light"},
                               std::pair{TarvelloSettings::InterfaceStyle::dark, "dark"}}) {
        useStyle(style);
        auto bar = demoBar();
        bar->presentHintPrompt(HintDisplayRange::expanded);
        ASSERT_TRUE(platform::writeWidgetPng(
            bar->window(), outputFile(std::string("legend-hint-range-") + name + ".png"), 2));
        bar->presentHintPrompt(HintDisplayRange::standard);
        ASSERT_TRUE(platform::writeWidgetPng(
            bar->window(), outputFile(std::string("legend-hints-stay-open-") + name + ".png"), 2));
        bar->presentScrollLegendActions(false);
        ASSERT_TRUE(platform::writeWidgetPng(
            bar->window(), outputFile(std::string("legend-scroll-keys-") + name + ".png"), 2));
        bar->presentScrollLegendActions(true);
        ASSERT_TRUE(platform::writeWidgetPng(
            bar->window(), outputFile(std::string("legend-window-keys-") + name + ".png"), 2));
    }
}

} // namespace
