#include "performance/views/PerformancePalette.h"

#include "foundation/TarvelloPalette.h"

namespace tarvello::PerformancePalette {

namespace {

DynamicColor accent(double red, double green, double blue) {
    return DynamicColor::fixed({red, green, blue, 1});
}

} // namespace

// Local statics give the one-time, thread-safe creation and the stable object identity.
#define PERFORMANCE_PALETTE_ENTRY(name, ...)                                                       \
    const DynamicColor& name() {                                                                   \
        static const DynamicColor color = __VA_ARGS__;                                             \
        return color;                                                                              \
    }

PERFORMANCE_PALETTE_ENTRY(performanceChromeStrokeColor,
                          withAlphaComponent(TarvelloPalette::translucentLabelColor(), 0.85))
PERFORMANCE_PALETTE_ENTRY(performanceCardFillColor, TarvelloPalette::cardFillColor())
PERFORMANCE_PALETTE_ENTRY(performanceSectionFillColor, TarvelloPalette::sectionBackgroundColor())
PERFORMANCE_PALETTE_ENTRY(performanceMutedFillColor,
                          withAlphaComponent(TarvelloPalette::mutedFillColor(), 0.18))
PERFORMANCE_PALETTE_ENTRY(performanceFaintFillColor,
                          withAlphaComponent(TarvelloPalette::mutedFillColor(), 0.12))
PERFORMANCE_PALETTE_ENTRY(performanceLabelColor, TarvelloPalette::labelColor())
PERFORMANCE_PALETTE_ENTRY(performanceSecondaryLabelColor, TarvelloPalette::secondaryLabelColor())
PERFORMANCE_PALETTE_ENTRY(performanceTertiaryLabelColor, TarvelloPalette::tertiaryLabelColor())

PERFORMANCE_PALETTE_ENTRY(performanceCoralColor, accent(0.96, 0.48, 0.35))
PERFORMANCE_PALETTE_ENTRY(performanceTealColor, accent(0.42, 0.72, 0.66))
PERFORMANCE_PALETTE_ENTRY(performanceAmberColor, accent(0.95, 0.70, 0.28))
PERFORMANCE_PALETTE_ENTRY(performanceBlueColor, accent(0.42, 0.65, 0.96))
PERFORMANCE_PALETTE_ENTRY(performanceGreenColor, accent(0.45, 0.78, 0.52))
PERFORMANCE_PALETTE_ENTRY(performanceVioletColor, accent(0.78, 0.58, 0.94))
PERFORMANCE_PALETTE_ENTRY(performanceCyanColor, accent(0.35, 0.72, 0.78))
PERFORMANCE_PALETTE_ENTRY(performanceCopperColor, accent(0.86, 0.55, 0.42))
PERFORMANCE_PALETTE_ENTRY(performanceRedColor, accent(0.90, 0.42, 0.31))

#undef PERFORMANCE_PALETTE_ENTRY

} // namespace tarvello::PerformancePalette
