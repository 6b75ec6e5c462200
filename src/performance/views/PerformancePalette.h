#pragma once

#include "platform/core/Appearance.h"

// The colours of the performance views (and of the Stash detail's outline). Each is created
// on first use, from any thread, and the same object is returned for the life of the process.
// Views resolve the dynamic ones under their appearance, layers through
// `TarvelloSettings::resolvedCGColor`.
namespace tarvello::PerformancePalette {

using platform::DynamicColor;

// Derived from the shared palette; where a value sets the alpha, it replaces the alpha of the
// base colour as resolved for the appearance.
const DynamicColor& performanceChromeStrokeColor();
const DynamicColor& performanceCardFillColor();
const DynamicColor& performanceSectionFillColor();
const DynamicColor& performanceMutedFillColor();
const DynamicColor& performanceFaintFillColor();
const DynamicColor& performanceLabelColor();
const DynamicColor& performanceSecondaryLabelColor();
const DynamicColor& performanceTertiaryLabelColor();

// Fixed accents, the same in both appearances.
const DynamicColor& performanceCoralColor();
const DynamicColor& performanceTealColor();
const DynamicColor& performanceAmberColor();
const DynamicColor& performanceBlueColor();
const DynamicColor& performanceGreenColor();
const DynamicColor& performanceVioletColor();
const DynamicColor& performanceCyanColor();
const DynamicColor& performanceCopperColor();
const DynamicColor& performanceRedColor();

using platform::withAlphaComponent;

} // namespace tarvello::PerformancePalette
