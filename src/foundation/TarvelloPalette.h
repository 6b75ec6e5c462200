#pragma once

#include "platform/core/Appearance.h"

// The colours the program's own views draw with. Each entry is created on first use, from any
// thread, and the same object is returned for the life of the process. Dynamic entries carry a
// dark and a light variant; views resolve them under their appearance, layers through
// `TarvelloSettings::resolvedCGColor`.
namespace tarvello::TarvelloPalette {

using platform::Appearance;
using platform::DynamicColor;
using platform::RGBAColor;

// A new dynamic colour; dark first, as the entries list them.
DynamicColor makeDynamicColor(RGBAColor dark, RGBAColor light);
bool isDarkAppearance(Appearance appearance);

// Plain entries: they adapt on their own or never change.
const DynamicColor& labelColor();
const DynamicColor& secondaryLabelColor();
const DynamicColor& tertiaryLabelColor();

const DynamicColor& primaryTextColor();
const DynamicColor& secondaryTextColor();
const DynamicColor& translucentLabelColor();
const DynamicColor& dividerColor();
const DynamicColor& subtleFillColor();
const DynamicColor& accentFillColor();
const DynamicColor& shadeFillColor();
const DynamicColor& faintFillColor();
const DynamicColor& faintLabelColor();
const DynamicColor& itemBackgroundColor();
const DynamicColor& softFillColor();
const DynamicColor& focusedItemFillColor();
const DynamicColor& faintWhiteColor();
const DynamicColor& brightOutlineColor();
const DynamicColor& accentBorderColor();
const DynamicColor& borderColor();
const DynamicColor& mutedFillColor();
const DynamicColor& strongBorderColor();
const DynamicColor& dynamicFillColor();
const DynamicColor& cardFillColor();
const DynamicColor& sectionBackgroundColor();
const DynamicColor& invertedBadgeFillColor();
const DynamicColor& invertedBadgeTextColor();
const DynamicColor& notificationBadgeFillColor();
const DynamicColor& notificationBadgeStrokeColor();
const DynamicColor& notificationBadgeTextColor();
const DynamicColor& detailPanelGlassTintColor();
const DynamicColor& detailPanelToneOverlayColor();
const DynamicColor& glassTintColor();
const DynamicColor& panelBorderColor();
const DynamicColor& hoverTitleBackgroundColor();
const DynamicColor& raisedFillColor();
const DynamicColor& currentSpaceFillColor();
const DynamicColor& spacePlaceholderFillColor();
// The desktop's red, the same in both appearances.
const DynamicColor& systemRedColor();
// The desktop's orange, the same in both appearances.
const DynamicColor& systemOrangeColor();
// The desktop's control accent, the same in both appearances.
const DynamicColor& controlAccentColor();
// The desktop's blue and yellow at alpha 0.9: the Add Folder symbol and recommended commands.
const DynamicColor& systemBlueTintColor();
const DynamicColor& systemYellowTintColor();
// The desktop's mint at alpha 0.92: the Launcher's mark of the frontmost window.
const DynamicColor& frontmostWindowMintColor();
// The desktop's green, the same in both appearances.
const DynamicColor& systemGreenColor();
// The ground of a window's content, as the toolkit's own window palette paints it.
const DynamicColor& windowBackgroundColor();
// Text that opens a link.
const DynamicColor& linkColor();
// The card behind a group of settings controls.
const DynamicColor& settingsSectionFillColor();

// The bar's scroll legend (opaque) and its two hairlines; the element search field's ground.
const DynamicColor& scrollLegendBackgroundColor();
const DynamicColor& scrollLegendHairlineColor();
const DynamicColor& elementSearchBackgroundColor();

// The very object of `glassTintColor`, so the bar and the Launcher always share one tint.
const DynamicColor& barGlassTintColor();
const DynamicColor& launcherGlassTintColor();

// The Launcher's nine shared colours, each the very object of the entry it names.
const DynamicColor& sharedLabelColor();            // labelColor
const DynamicColor& sharedSecondaryLabelColor();   // secondaryLabelColor
const DynamicColor& sharedTertiaryLabelColor();    // tertiaryLabelColor
const DynamicColor& sharedTranslucentLabelColor(); // translucentLabelColor
const DynamicColor& sharedFaintLabelColor();       // faintLabelColor
const DynamicColor& sharedAccentFillColor();       // accentFillColor
const DynamicColor& sharedAccentColor();           // accentBorderColor
const DynamicColor& sharedMutedFillColor();        // mutedFillColor
const DynamicColor& sharedDynamicFillColor();      // dynamicFillColor

} // namespace tarvello::TarvelloPalette
