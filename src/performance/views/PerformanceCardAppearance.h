#pragma once

#include "platform/core/Appearance.h"

namespace tarvello {

class PerformanceInsetRoundedView;

// The looks of the performance cards, resolved under the view's appearance.
// Cards, lists and graph cards: the card fill and the muted outline.
void applyPerformanceCardAppearance(PerformanceInsetRoundedView& view);
// Rows of the lists: the section fill and the faint outline.
void applyPerformanceRowAppearance(PerformanceInsetRoundedView& view);
// Summary cards: the accent at alpha 0.15 blended 0.78 of the way toward the section fill, and
// the accent at alpha 0.26 as the outline (the same in both appearances).
void applyPerformanceAccentCardAppearance(PerformanceInsetRoundedView& view,
                                          const platform::DynamicColor& accent);

using platform::blendedColor;

} // namespace tarvello
