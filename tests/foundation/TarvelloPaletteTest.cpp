#include "foundation/TarvelloPalette.h"
#include "foundation/TarvelloSettings.h"
#include "support/RealWaits.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tarvello;
using platform::Appearance;
using platform::DynamicColor;
using platform::RGBAColor;

namespace {

RGBAColor grey(double white, double alpha) {
    return {white, white, white, alpha};
}

RGBAColor alpha(RGBAColor color, double value) {
    color.alpha = value;
    return color;
}

struct Entry {
    const char* name;
    const DynamicColor& (*accessor)();
    RGBAColor dark;
    RGBAColor light;
};

class TarvelloPaletteTest : public ::testing::Test {
protected:
    tarvello::testing::TestEnvironment env;
};

TEST_F(TarvelloPaletteTest, EveryEntryResolvesToItsVariantUnderEachAppearance) {
    namespace P = TarvelloPalette;
    const auto label = P::labelColor();
    const auto accent = P::accentBorderColor().light;
    const auto white = [](double a) { return grey(1, a); };
    const auto black = [](double a) { return grey(0, a); };
    const Entry entries[] = {
        {"labelColor", P::labelColor, label.dark, label.light},
        {"primaryTextColor", P::primaryTextColor, label.dark, grey(0.03, 0.98)},
        {"secondaryTextColor", P::secondaryTextColor, P::secondaryLabelColor().dark,
         grey(0.1, 0.92)},
        {"translucentLabelColor", P::translucentLabelColor, grey(0.75, 0.28),
         alpha(label.light, 0.16)},
        {"dividerColor", P::dividerColor, grey(0.75, 0.28), black(0.16)},
        {"subtleFillColor", P::subtleFillColor, white(0.12), alpha(label.light, 0.08)},
        {"accentFillColor", P::accentFillColor, white(0.12), alpha(accent, 0.18)},
        {"shadeFillColor", P::shadeFillColor, white(0.12), black(0.18)},
        {"faintFillColor", P::faintFillColor, white(0.1), alpha(label.light, 0.06)},
        {"faintLabelColor", P::faintLabelColor, white(0.1), alpha(label.light, 0.1)},
        {"itemBackgroundColor", P::itemBackgroundColor, white(0.1), black(0.14)},
        {"softFillColor", P::softFillColor, white(0.15), alpha(label.light, 0.12)},
        {"focusedItemFillColor", P::focusedItemFillColor, white(0.15), black(0.22)},
        {"faintWhiteColor", P::faintWhiteColor, white(0.055), alpha(label.light, 0.045)},
        {"brightOutlineColor", P::brightOutlineColor, white(0.95), alpha(label.light, 0.3)},
        {"accentBorderColor", P::accentBorderColor, white(0.95), alpha(accent, 0.58)},
        {"borderColor", P::borderColor, white(0.95), black(0.5)},
        {"mutedFillColor", P::mutedFillColor, grey(0.58, 0.9), grey(0, 0.18)},
        {"strongBorderColor", P::strongBorderColor, grey(0.58, 0.9), black(0.3)},
        {"dynamicFillColor", P::dynamicFillColor, white(0.035), alpha(label.light, 0.045)},
        {"cardFillColor", P::cardFillColor, white(0.035), alpha(label.light, 0.05)},
        {"sectionBackgroundColor", P::sectionBackgroundColor, white(0.065),
         alpha(label.light, 0.07)},
        {"invertedBadgeFillColor", P::invertedBadgeFillColor, white(0.92), grey(0, 0.86)},
        {"invertedBadgeTextColor", P::invertedBadgeTextColor, black(0.92), white(0.96)},
        {"notificationBadgeFillColor",
         P::notificationBadgeFillColor,
         {1.0, 0.24, 0.28, 0.96},
         {0.92, 0.12, 0.16, 0.98}},
        {"notificationBadgeStrokeColor", P::notificationBadgeStrokeColor, black(0.38), white(0.9)},
        {"notificationBadgeTextColor", P::notificationBadgeTextColor, white(0.98), white(0.98)},
        {"detailPanelGlassTintColor", P::detailPanelGlassTintColor, grey(0.13, 0.92),
         grey(0.96, 0.55)},
        {"detailPanelToneOverlayColor", P::detailPanelToneOverlayColor, grey(0.13, 0.4),
         grey(0.97, 0.55)},
        {"glassTintColor", P::glassTintColor, grey(0.18, 0.32), grey(0.9, 0.18)},
        {"barGlassTintColor", P::barGlassTintColor, grey(0.18, 0.32), grey(0.9, 0.18)},
        {"launcherGlassTintColor", P::launcherGlassTintColor, grey(0.18, 0.32), grey(0.9, 0.18)},
        {"panelBorderColor", P::panelBorderColor, white(0.12), black(0.16)},
        {"hoverTitleBackgroundColor", P::hoverTitleBackgroundColor, grey(0.1, 0.94),
         grey(0.98, 0.92)},
        {"raisedFillColor", P::raisedFillColor, grey(0.35, 0.95), alpha(label.light, 0.14)},
        {"currentSpaceFillColor", P::currentSpaceFillColor, grey(0.35, 0.95), black(0.22)},
        {"spacePlaceholderFillColor", P::spacePlaceholderFillColor, grey(0.82, 0.5),
         alpha(label.light, 0.18)},
        {"systemRedColor", P::systemRedColor, {1.0, 0.23, 0.19, 1}, {1.0, 0.23, 0.19, 1}},
        {"settingsSectionFillColor", P::settingsSectionFillColor, white(0.05), black(0.025)},
        {"sharedTranslucentLabelColor", P::sharedTranslucentLabelColor, grey(0.75, 0.28),
         alpha(label.light, 0.16)},
        {"sharedFaintLabelColor", P::sharedFaintLabelColor, white(0.1), alpha(label.light, 0.1)},
        {"sharedAccentFillColor", P::sharedAccentFillColor, white(0.12), alpha(accent, 0.18)},
        {"sharedAccentColor", P::sharedAccentColor, white(0.95), alpha(accent, 0.58)},
        {"sharedMutedFillColor", P::sharedMutedFillColor, grey(0.58, 0.9), grey(0, 0.18)},
        {"sharedDynamicFillColor", P::sharedDynamicFillColor, white(0.035),
         alpha(label.light, 0.045)},
    };
    for (const auto& entry : entries) {
        EXPECT_EQ(TarvelloSettings::resolvedCGColor(entry.accessor(), Appearance::dark), entry.dark)
            << entry.name;
        EXPECT_EQ(TarvelloSettings::resolvedCGColor(entry.accessor(), Appearance::light),
                  entry.light)
            << entry.name;
    }
}

TEST_F(TarvelloPaletteTest, AliasesAndRepeatedReadsAreTheSameObject) {
    namespace P = TarvelloPalette;
    EXPECT_EQ(&P::barGlassTintColor(), &P::glassTintColor());
    EXPECT_EQ(&P::launcherGlassTintColor(), &P::glassTintColor());
    EXPECT_EQ(&P::sharedLabelColor(), &P::labelColor());
    EXPECT_EQ(&P::sharedSecondaryLabelColor(), &P::secondaryLabelColor());
    EXPECT_EQ(&P::sharedTertiaryLabelColor(), &P::tertiaryLabelColor());
    EXPECT_EQ(&P::dividerColor(), &P::dividerColor());
    EXPECT_EQ(P::notificationBadgeTextColor().dark, P::notificationBadgeTextColor().light);
}

TEST_F(TarvelloPaletteTest, ConcurrentFirstReadsShareOneObject) {
    const DynamicColor* seen[2] = {};
    tarvello::testing::RealThreads readers;
    readers.start([&] { seen[0] = &TarvelloPalette::hoverTitleBackgroundColor(); });
    readers.start([&] { seen[1] = &TarvelloPalette::hoverTitleBackgroundColor(); });
    readers.joinAll("first reads");
    EXPECT_EQ(seen[0], seen[1]);
}

TEST_F(TarvelloPaletteTest, DarknessFollowsTheAppearance) {
    EXPECT_TRUE(TarvelloPalette::isDarkAppearance(Appearance::dark));
    EXPECT_FALSE(TarvelloPalette::isDarkAppearance(Appearance::light));
    auto color = TarvelloPalette::makeDynamicColor(grey(0.2, 1), grey(0.8, 1));
    EXPECT_EQ(color.resolved(Appearance::dark), grey(0.2, 1));
    EXPECT_EQ(color.resolved(Appearance::light), grey(0.8, 1));
}

TEST_F(TarvelloPaletteTest, ForcedLightStyleOverDarkSystemResolvesLightVariants) {
    env.appearance().setSystemAppearance(Appearance::dark);
    const auto& divider = TarvelloPalette::dividerColor();
    EXPECT_EQ(TarvelloSettings::resolvedCGColor(divider), divider.dark);

    TarvelloSettings::setInterfaceStyle(TarvelloSettings::InterfaceStyle::light);
    TarvelloSettings::applyInterfaceStyle();
    EXPECT_EQ(TarvelloSettings::resolvedCGColor(divider), grey(0, 0.16));
    EXPECT_EQ(TarvelloSettings::resolvedCGColor(divider, Appearance::dark), grey(0.75, 0.28));
}

} // namespace
