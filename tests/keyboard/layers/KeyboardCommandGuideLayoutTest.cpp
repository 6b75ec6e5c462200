#include "keyboard/layers/KeyboardCommandGuideLayout.h"
#include "platform/text/UTF8.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tarvello {
namespace {

using platform::DisplayDescription;
using platform::ScreenRect;
using Request = KeyboardLayerServices::CommandGuideRequest;

// Ten points a character, and the glyph's 17.
double measure(const GuidePillContent& content) {
    std::string text = content.text;
    for (const auto& [key, label] : content.legend) {
        text += key + label;
    }
    return 10.0 * static_cast<double>(platform::decodeUTF8(text).size()) + (content.glyph ? 17 : 0);
}

DisplayDescription display(ScreenRect frame) {
    DisplayDescription made;
    made.frame = frame;
    made.visibleFrame = frame;
    return made;
}

const GuidePill* pillSaying(const std::vector<GuidePill>& pills, const std::string& text) {
    auto found = std::find_if(pills.begin(), pills.end(),
                              [&](const GuidePill& pill) { return pill.content.text == text; });
    return found == pills.end() ? nullptr : &*found;
}

const ScreenRect area{7, 49, 1426, 844};

TEST(KeyboardCommandGuideLayoutTest, TheCrossSitsOverATargetAndItsHintsBelow) {
    const ScreenRect target{100, 200, 400, 150};
    auto pills = scrollLayerGuidePills(target, area, measure);
    ASSERT_EQ(pills.size(), 7u);
    // 0.3 x 150 = 45 lies below 81, so the top limit wins: 81 below the top.
    auto centre = scrollLayerGuideCentre(target, area, 10);
    EXPECT_DOUBLE_EQ(centre.y, target.minY() + 69);
    EXPECT_DOUBLE_EQ(centre.x, 500 - 16 - 39);
    EXPECT_EQ(pills[0].content.text, "K");
    EXPECT_EQ(pills[0].frame, (ScreenRect{centre.x - 13, centre.y + 26 - 11, 26, 22}));
    EXPECT_EQ(pills[1].frame.midY(), centre.y - 26) << "J";
    EXPECT_EQ(pills[2].frame.midX(), centre.x - 26) << "H";
    EXPECT_EQ(pills[3].frame.midX(), centre.x + 26) << "L";
    double right = centre.x + 26 + 13;
    for (std::size_t index = 4; index < 7; ++index) {
        EXPECT_DOUBLE_EQ(pills[index].frame.maxX(), right);
        EXPECT_DOUBLE_EQ(pills[index].frame.midY(), centre.y - 46 - 26.0 * (index - 4));
        EXPECT_EQ(pills[index].content.fontSize, 11);
    }
    EXPECT_EQ(pills[4].content.text, "D U  ½ page");
    EXPECT_EQ(pills[5].content.text, "S A  area");
    EXPECT_EQ(pills[6].content.text, "W  window");
}

TEST(KeyboardCommandGuideLayoutTest, WithoutATargetTheCrossUsesThePlacementArea) {
    Request request;
    request.placementArea = area;
    request.windowFrame = {100, 200, 800, 600};
    auto pills = commandGuidePills(request, {display({0, 0, 1440, 900})}, measure);
    auto expected = scrollLayerGuidePills(area, area, measure);
    ASSERT_EQ(pills.size(), expected.size());
    EXPECT_EQ(pills[0].frame, expected[0].frame);
    EXPECT_DOUBLE_EQ(pills[0].frame.midX(), area.maxX() - 74 - 39);
}

TEST(KeyboardCommandGuideLayoutTest, TheWindowLayerMarksEveryPlacement) {
    Request request;
    request.layer = ScrollModeCommandLayer::window;
    request.placementArea = area;
    request.windowFrame = {300, 300, 600, 400};
    auto pills = commandGuidePills(request, {display({0, 0, 1440, 900})}, measure);
    EXPECT_EQ(pills.size(), 8u + 8u + 8u + 4u + 3u) << "tiles, moves, thirds, arrows, actions";

    auto* leftHalf = pillSaying(pills, "1");
    ASSERT_TRUE(leftHalf);
    EXPECT_EQ(leftHalf->content.glyph, TileGlyph::leftHalf);
    EXPECT_DOUBLE_EQ(leftHalf->frame.minX(), area.minX() + 16);
    EXPECT_DOUBLE_EQ(leftHalf->frame.midY(), area.midY());
    auto* corner = pillSaying(pills, "Shift+4");
    ASSERT_TRUE(corner);
    EXPECT_DOUBLE_EQ(corner->frame.maxX(), area.maxX() - 16);
    EXPECT_DOUBLE_EQ(corner->frame.midY(), area.minY() + 27);
    auto* maximize = pillSaying(pills, "0");
    ASSERT_TRUE(maximize);
    EXPECT_DOUBLE_EQ(maximize->frame.midX(), area.minX() + 0.44 * area.width);
    EXPECT_DOUBLE_EQ(maximize->frame.midY(), area.maxY() - 27);

    auto* left = pillSaying(pills, "Q ◄");
    ASSERT_TRUE(left);
    EXPECT_EQ(left->frame.origin(),
              (platform::ScreenPoint{area.minX() + 16, area.minY() + 0.3 * area.height}));
    auto* top = pillSaying(pills, "E ▲");
    auto* topShifted = pillSaying(pills, "Shift+E ▼");
    ASSERT_TRUE(top && topShifted);
    EXPECT_DOUBLE_EQ(topShifted->frame.minX() - top->frame.maxX(), 6);

    auto* close = pillSaying(pills, "X");
    auto* minimize = pillSaying(pills, "M");
    ASSERT_TRUE(close && minimize);
    EXPECT_EQ(close->frame.origin(), (platform::ScreenPoint{312, 659}));
    EXPECT_DOUBLE_EQ(minimize->frame.minX(), close->frame.maxX() + 4);
    EXPECT_FALSE(pillSaying(pills, "]  move here")) << "one display";
}

TEST(KeyboardCommandGuideLayoutTest, ArrowPillsStayInsideTheArea) {
    const ScreenRect window{area.minX(), 300, 500, 400};
    auto pills = windowArrowPills(window, area, measure);
    ASSERT_EQ(pills.size(), 4u);
    EXPECT_EQ(pills[0].content.text, "H  ←");
    EXPECT_DOUBLE_EQ(pills[0].frame.minX(), area.minX()) << "clamped into the area";
    EXPECT_DOUBLE_EQ(pills[1].frame.midX(), window.maxX() + 6 + 28) << "L stays where asked";
    auto top = windowArrowPills({300, area.maxY() - 10, 500, 10}, area, measure)[2];
    EXPECT_DOUBLE_EQ(top.frame.maxY(), area.maxY());
}

TEST(KeyboardCommandGuideLayoutTest, NeighbouringDisplaysSayWhereTheWindowWouldMove) {
    auto first = display({0, 0, 1440, 900});
    auto second = display({1440, 0, 1440, 900});
    auto third = display({2880, 0, 1440, 900});
    const ScreenRect onSecond{1447, 49, 1426, 844};
    auto two = displayMovePills(onSecond, {second, first}, measure);
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(two[0].content.text, "[  move here");
    EXPECT_EQ(two[0].content.fontSize, 12);
    EXPECT_EQ(two[0].frame.center(), (platform::ScreenPoint{720, 450}));

    const ScreenRect onThird{2887, 49, 1426, 844};
    auto three = displayMovePills(onThird, {third, first, second}, measure);
    ASSERT_EQ(three.size(), 2u);
    EXPECT_EQ(three[0].content.text, "]  move here");
    EXPECT_EQ(three[0].frame.center(), first.frame.center()) << "across the wrap";
    EXPECT_EQ(three[1].content.text, "[  move here");
    EXPECT_EQ(three[1].frame.center(), second.frame.center());

    EXPECT_TRUE(displayMovePills(onThird, {third}, measure).empty());
    EXPECT_TRUE(displayMovePills({9000, 9000, 10, 10}, {first, second}, measure).empty());
}

TEST(KeyboardCommandGuideLayoutTest, DockLauncherOnlyAddsTheLegendPill) {
    Request request;
    request.placementArea = area;
    request.windowFrame = {100, 200, 800, 600};
    auto barPills = commandGuidePills(request, {display({0, 0, 1440, 900})}, measure);
    request.isDockLauncherMode = true;
    auto dockPills = commandGuidePills(request, {display({0, 0, 1440, 900})}, measure);
    ASSERT_EQ(dockPills.size(), barPills.size() + 1);
    const auto& legend = dockPills.back();
    EXPECT_EQ(legend.content.style, GuidePillContent::Style::legend);
    EXPECT_EQ(legend.content.legend.front(), (std::pair<std::string, std::string>{"W", "window"}));
    EXPECT_DOUBLE_EQ(legend.frame.midX(), area.midX());
    EXPECT_DOUBLE_EQ(legend.frame.minY(), area.minY() + 16 + 22 + 24 - 11);

    auto windowLegend = dockLauncherGuideLegendPill(ScrollModeCommandLayer::window, area, measure);
    EXPECT_EQ(windowLegend.content.legend.size(), 4u);
    EXPECT_EQ(windowLegend.content.legend[1],
              (std::pair<std::string, std::string>{"⌫", "restore"}));
}

TEST(KeyboardCommandGuideLayoutTest, PillsAreAtLeastTwentySixWide) {
    EXPECT_EQ(guidePillWidth(4), 26);
    EXPECT_EQ(guidePillWidth(40), 56);
    auto region = tileGlyphRegion(TileGlyph::centerTwoThirds);
    EXPECT_DOUBLE_EQ(region.x, 1.0 / 6);
    EXPECT_DOUBLE_EQ(region.width, 2.0 / 3);
}

} // namespace
} // namespace tarvello
