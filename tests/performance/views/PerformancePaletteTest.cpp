#include "performance/views/PerformancePalette.h"
#include "support/RealWaits.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tarvello;
using platform::Appearance;
using platform::RGBAColor;
namespace Palette = PerformancePalette;

namespace {

// First in the suite, so that it is the first use in its process.
TEST(PerformancePaletteTest, OneObjectPerNameAcrossThreads) {
    std::vector<const platform::DynamicColor*> seen(8);
    tarvello::testing::RealThreads threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        threads.start([&seen, i] { seen[i] = &Palette::performanceChromeStrokeColor(); });
    }
    threads.joinAll("first uses");
    for (const auto* color : seen) {
        EXPECT_EQ(color, &Palette::performanceChromeStrokeColor());
    }
    EXPECT_EQ(&Palette::performanceTealColor(), &Palette::performanceTealColor());
}

TEST(PerformancePaletteTest, DerivedColoursReplaceTheAlphaOfTheResolvedBase) {
    const auto& chrome = Palette::performanceChromeStrokeColor();
    EXPECT_EQ(chrome.resolved(Appearance::dark), (RGBAColor{0.75, 0.75, 0.75, 0.85}));
    // The label colour at 0.85, not the base's own 0.16.
    EXPECT_EQ(chrome.resolved(Appearance::light), (RGBAColor{0, 0, 0, 0.85}));

    struct Case {
        const platform::DynamicColor& color;
        RGBAColor light;
        RGBAColor dark;
    };
    const Case cases[] = {
        {Palette::performanceMutedFillColor(), {0, 0, 0, 0.18}, {0.58, 0.58, 0.58, 0.18}},
        {Palette::performanceFaintFillColor(), {0, 0, 0, 0.12}, {0.58, 0.58, 0.58, 0.12}},
        {Palette::performanceCardFillColor(), {0, 0, 0, 0.05}, {1, 1, 1, 0.035}},
        {Palette::performanceSectionFillColor(), {0, 0, 0, 0.07}, {1, 1, 1, 0.065}},
        {Palette::performanceLabelColor(), {0, 0, 0, 0.85}, {1, 1, 1, 0.85}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.color.light, c.light);
        EXPECT_EQ(c.color.dark, c.dark);
    }
}

TEST(PerformancePaletteTest, AccentsAreTheSameInBothAppearances) {
    const platform::DynamicColor* accents[] = {
        &Palette::performanceCoralColor(), &Palette::performanceTealColor(),
        &Palette::performanceAmberColor(), &Palette::performanceBlueColor(),
        &Palette::performanceGreenColor(), &Palette::performanceVioletColor(),
        &Palette::performanceCyanColor(),  &Palette::performanceCopperColor(),
        &Palette::performanceRedColor()};
    for (const auto* accent : accents) {
        EXPECT_EQ(accent->light, accent->dark);
        EXPECT_EQ(accent->light.alpha, 1);
    }
    EXPECT_EQ(Palette::performanceCoralColor().light, (RGBAColor{0.96, 0.48, 0.35, 1}));
    EXPECT_EQ(Palette::performanceRedColor().light, (RGBAColor{0.90, 0.42, 0.31, 1}));
}

} // namespace
