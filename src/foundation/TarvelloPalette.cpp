#include "foundation/TarvelloPalette.h"

namespace tarvello::TarvelloPalette {

namespace {

constexpr RGBAColor withAlpha(RGBAColor color, double alpha) {
    color.alpha = alpha;
    return color;
}

constexpr RGBAColor grey(double white, double alpha) {
    return {white, white, white, alpha};
}

constexpr RGBAColor white(double alpha) {
    return grey(1, alpha);
}

constexpr RGBAColor black(double alpha) {
    return grey(0, alpha);
}

// The desktop's semantic colours. Linux has no such colours of its own, so these are the
// program's: near-opaque ink for labels, fainter ink for secondary and tertiary text, and one
// accent blue in both appearances.
constexpr RGBAColor systemLabelLight = black(0.85);
constexpr RGBAColor systemLabelDark = white(0.85);
constexpr RGBAColor controlAccent{0.0, 0.48, 1.0, 1.0};
constexpr RGBAColor systemRed{1.0, 0.23, 0.19, 1.0};
constexpr RGBAColor systemOrange{1.0, 0.58, 0.0, 1.0};
constexpr RGBAColor systemBlue{0.0, 0.48, 1.0, 1.0};
constexpr RGBAColor systemYellow{1.0, 0.8, 0.0, 1.0};
constexpr RGBAColor systemMintLight{0.0, 0.78, 0.75, 1.0};
constexpr RGBAColor systemMintDark{0.39, 0.9, 0.89, 1.0};
constexpr RGBAColor systemGreen{0.2, 0.78, 0.35, 1.0};

const DynamicColor& systemLabel() {
    static const DynamicColor color{systemLabelLight, systemLabelDark};
    return color;
}

RGBAColor label(double alpha) {
    return withAlpha(systemLabel().light, alpha);
}

} // namespace

DynamicColor makeDynamicColor(RGBAColor dark, RGBAColor light) {
    return DynamicColor{light, dark};
}

bool isDarkAppearance(Appearance appearance) {
    return appearance == Appearance::dark;
}

// Local statics give the one-time, thread-safe creation and the stable object identity.
#define TARVELLO_PALETTE_ENTRY(name, ...)                                                          \
    const DynamicColor& name() {                                                                   \
        static const DynamicColor color = __VA_ARGS__;                                             \
        return color;                                                                              \
    }

TARVELLO_PALETTE_ENTRY(labelColor, systemLabel())
TARVELLO_PALETTE_ENTRY(secondaryLabelColor, DynamicColor{black(0.5), white(0.55)})
TARVELLO_PALETTE_ENTRY(tertiaryLabelColor, DynamicColor{black(0.26), white(0.25)})

TARVELLO_PALETTE_ENTRY(primaryTextColor, makeDynamicColor(systemLabelDark, grey(0.03, 0.98)))
TARVELLO_PALETTE_ENTRY(secondaryTextColor,
                       makeDynamicColor(secondaryLabelColor().dark, grey(0.1, 0.92)))
TARVELLO_PALETTE_ENTRY(translucentLabelColor, makeDynamicColor(grey(0.75, 0.28), label(0.16)))
TARVELLO_PALETTE_ENTRY(dividerColor, makeDynamicColor(translucentLabelColor().dark, black(0.16)))
TARVELLO_PALETTE_ENTRY(subtleFillColor, makeDynamicColor(white(0.12), label(0.08)))
TARVELLO_PALETTE_ENTRY(accentFillColor,
                       makeDynamicColor(white(0.12), withAlpha(controlAccent, 0.18)))
TARVELLO_PALETTE_ENTRY(shadeFillColor, makeDynamicColor(subtleFillColor().dark, black(0.18)))
TARVELLO_PALETTE_ENTRY(faintFillColor, makeDynamicColor(white(0.1), label(0.06)))
TARVELLO_PALETTE_ENTRY(faintLabelColor, makeDynamicColor(faintFillColor().dark, label(0.1)))
TARVELLO_PALETTE_ENTRY(itemBackgroundColor, makeDynamicColor(faintFillColor().dark, black(0.14)))
TARVELLO_PALETTE_ENTRY(softFillColor, makeDynamicColor(white(0.15), label(0.12)))
TARVELLO_PALETTE_ENTRY(focusedItemFillColor, makeDynamicColor(softFillColor().dark, black(0.22)))
TARVELLO_PALETTE_ENTRY(faintWhiteColor, makeDynamicColor(white(0.055), label(0.045)))
TARVELLO_PALETTE_ENTRY(brightOutlineColor, makeDynamicColor(white(0.95), label(0.3)))
TARVELLO_PALETTE_ENTRY(accentBorderColor,
                       makeDynamicColor(white(0.95), withAlpha(controlAccent, 0.58)))
TARVELLO_PALETTE_ENTRY(borderColor, makeDynamicColor(brightOutlineColor().dark, black(0.5)))
TARVELLO_PALETTE_ENTRY(mutedFillColor, makeDynamicColor(grey(0.58, 0.9), grey(0.0, 0.18)))
TARVELLO_PALETTE_ENTRY(strongBorderColor, makeDynamicColor(mutedFillColor().dark, black(0.3)))
TARVELLO_PALETTE_ENTRY(dynamicFillColor, makeDynamicColor(white(0.035), label(0.045)))
TARVELLO_PALETTE_ENTRY(cardFillColor, makeDynamicColor(white(0.035), label(0.05)))
TARVELLO_PALETTE_ENTRY(sectionBackgroundColor, makeDynamicColor(white(0.065), label(0.07)))
TARVELLO_PALETTE_ENTRY(invertedBadgeFillColor, makeDynamicColor(white(0.92), grey(0.0, 0.86)))
TARVELLO_PALETTE_ENTRY(invertedBadgeTextColor, makeDynamicColor(black(0.92), white(0.96)))
TARVELLO_PALETTE_ENTRY(notificationBadgeFillColor,
                       makeDynamicColor({1.0, 0.24, 0.28, 0.96}, {0.92, 0.12, 0.16, 0.98}))
TARVELLO_PALETTE_ENTRY(notificationBadgeStrokeColor, makeDynamicColor(black(0.38), white(0.9)))
TARVELLO_PALETTE_ENTRY(notificationBadgeTextColor, DynamicColor::fixed(white(0.98)))
TARVELLO_PALETTE_ENTRY(detailPanelGlassTintColor,
                       makeDynamicColor(grey(0.13, 0.92), grey(0.96, 0.55)))
TARVELLO_PALETTE_ENTRY(detailPanelToneOverlayColor,
                       makeDynamicColor(grey(0.13, 0.4), grey(0.97, 0.55)))
TARVELLO_PALETTE_ENTRY(glassTintColor, makeDynamicColor(grey(0.18, 0.32), grey(0.9, 0.18)))
TARVELLO_PALETTE_ENTRY(panelBorderColor, makeDynamicColor(white(0.12), black(0.16)))
TARVELLO_PALETTE_ENTRY(hoverTitleBackgroundColor,
                       makeDynamicColor(grey(0.1, 0.94), grey(0.98, 0.92)))
TARVELLO_PALETTE_ENTRY(raisedFillColor, makeDynamicColor(grey(0.35, 0.95), label(0.14)))
TARVELLO_PALETTE_ENTRY(currentSpaceFillColor, makeDynamicColor(raisedFillColor().dark, black(0.22)))
TARVELLO_PALETTE_ENTRY(spacePlaceholderFillColor, makeDynamicColor(grey(0.82, 0.5), label(0.18)))
TARVELLO_PALETTE_ENTRY(scrollLegendBackgroundColor, makeDynamicColor(grey(0.09, 1), grey(0.96, 1)))
TARVELLO_PALETTE_ENTRY(scrollLegendHairlineColor, makeDynamicColor(white(0.16), black(0.18)))
TARVELLO_PALETTE_ENTRY(elementSearchBackgroundColor, makeDynamicColor(grey(0.1, 1), grey(0.96, 1)))
TARVELLO_PALETTE_ENTRY(systemRedColor, DynamicColor::fixed(systemRed))
TARVELLO_PALETTE_ENTRY(systemOrangeColor, DynamicColor::fixed(systemOrange))
TARVELLO_PALETTE_ENTRY(controlAccentColor, DynamicColor::fixed(controlAccent))
TARVELLO_PALETTE_ENTRY(systemBlueTintColor, DynamicColor::fixed(withAlpha(systemBlue, 0.9)))
TARVELLO_PALETTE_ENTRY(systemYellowTintColor, DynamicColor::fixed(withAlpha(systemYellow, 0.9)))
TARVELLO_PALETTE_ENTRY(frontmostWindowMintColor, makeDynamicColor(withAlpha(systemMintDark, 0.92),
                                                                  withAlpha(systemMintLight, 0.92)))
TARVELLO_PALETTE_ENTRY(systemGreenColor, DynamicColor::fixed(systemGreen))
// The window colours of the toolkit's light and dark widget palettes, so painted grounds and
// standard controls sit on one colour.
TARVELLO_PALETTE_ENTRY(windowBackgroundColor,
                       makeDynamicColor({36 / 255.0, 36 / 255.0, 38 / 255.0, 1},
                                        grey(236 / 255.0, 1)))
TARVELLO_PALETTE_ENTRY(linkColor, makeDynamicColor({90 / 255.0, 160 / 255.0, 1.0, 1},
                                                   {0.0, 100 / 255.0, 220 / 255.0, 1}))
TARVELLO_PALETTE_ENTRY(settingsSectionFillColor, makeDynamicColor(white(0.05), black(0.025)))

#undef TARVELLO_PALETTE_ENTRY

const DynamicColor& barGlassTintColor() {
    return glassTintColor();
}

const DynamicColor& launcherGlassTintColor() {
    return glassTintColor();
}

#define TARVELLO_PALETTE_ALIAS(name, entry)                                                        \
    const DynamicColor& name() {                                                                   \
        return entry();                                                                            \
    }

TARVELLO_PALETTE_ALIAS(sharedLabelColor, labelColor)
TARVELLO_PALETTE_ALIAS(sharedSecondaryLabelColor, secondaryLabelColor)
TARVELLO_PALETTE_ALIAS(sharedTertiaryLabelColor, tertiaryLabelColor)
TARVELLO_PALETTE_ALIAS(sharedTranslucentLabelColor, translucentLabelColor)
TARVELLO_PALETTE_ALIAS(sharedFaintLabelColor, faintLabelColor)
TARVELLO_PALETTE_ALIAS(sharedAccentFillColor, accentFillColor)
TARVELLO_PALETTE_ALIAS(sharedAccentColor, accentBorderColor)
TARVELLO_PALETTE_ALIAS(sharedMutedFillColor, mutedFillColor)
TARVELLO_PALETTE_ALIAS(sharedDynamicFillColor, dynamicFillColor)

#undef TARVELLO_PALETTE_ALIAS

} // namespace tarvello::TarvelloPalette
