#include "performance/views/PerformanceCardAppearance.h"

#include "foundation/TarvelloSettingsInterfaceStyle.h"
#include "performance/views/PerformanceInsetRoundedView.h"
#include "performance/views/PerformancePalette.h"
#include "platform/ui/QtApplicationAppearance.h"

namespace tarvello {

namespace {

namespace Palette = PerformancePalette;

constexpr double accentFillAlpha = 0.15;
constexpr double accentBlendFraction = 0.78;
constexpr double accentStrokeAlpha = 0.26;

void applyColors(PerformanceInsetRoundedView& view, const platform::DynamicColor& fill,
                 const platform::DynamicColor& stroke) {
    auto appearance = platform::widgetAppearance(view);
    view.setFillColor(TarvelloSettings::resolvedCGColor(fill, appearance));
    view.setStrokeColor(TarvelloSettings::resolvedCGColor(stroke, appearance));
}

} // namespace

void applyPerformanceCardAppearance(PerformanceInsetRoundedView& view) {
    applyColors(view, Palette::performanceCardFillColor(), Palette::performanceMutedFillColor());
}

void applyPerformanceRowAppearance(PerformanceInsetRoundedView& view) {
    applyColors(view, Palette::performanceSectionFillColor(), Palette::performanceFaintFillColor());
}

void applyPerformanceAccentCardAppearance(PerformanceInsetRoundedView& view,
                                          const platform::DynamicColor& accent) {
    auto tint = Palette::withAlphaComponent(accent, accentFillAlpha);
    const auto& section = Palette::performanceSectionFillColor();
    platform::DynamicColor fill{blendedColor(tint.light, accentBlendFraction, section.light),
                                blendedColor(tint.dark, accentBlendFraction, section.dark)};
    view.setFillColor(TarvelloSettings::resolvedCGColor(fill, platform::widgetAppearance(view)));
    // An accent is the same in both appearances, so its outline needs no resolution.
    view.setStrokeColor(Palette::withAlphaComponent(accent, accentStrokeAlpha).light);
}

} // namespace tarvello
