#include "clock/ClockDetailPalette.h"

#include "foundation/TarvelloPalette.h"

namespace tarvello::ClockDetailPalette {

using platform::RGBAColor;

namespace {

constexpr RGBAColor grey(double white) {
    return {white, white, white, 1};
}

} // namespace

#define CLOCK_PALETTE_ENTRY(name, ...)                                                             \
    const DynamicColor& name() {                                                                   \
        static const DynamicColor color = __VA_ARGS__;                                             \
        return color;                                                                              \
    }

CLOCK_PALETTE_ENTRY(chromeStroke,
                    platform::withAlphaComponent(TarvelloPalette::translucentLabelColor(), 0.85))
CLOCK_PALETTE_ENTRY(cardStroke,
                    platform::withAlphaComponent(TarvelloPalette::mutedFillColor(), 0.18))
CLOCK_PALETTE_ENTRY(controlBorder,
                    platform::withAlphaComponent(TarvelloPalette::mutedFillColor(), 0.12))
CLOCK_PALETTE_ENTRY(accent, DynamicColor::fixed({0.95, 0.68, 0.30, 1}))
CLOCK_PALETTE_ENTRY(eventAccent, DynamicColor::fixed({0.43, 0.62, 0.98, 1}))
CLOCK_PALETTE_ENTRY(reminderAccent, DynamicColor::fixed({0.47, 0.79, 0.55, 1}))
CLOCK_PALETTE_ENTRY(selectedDayFill, TarvelloPalette::makeDynamicColor(grey(0.88), grey(0.22)))
CLOCK_PALETTE_ENTRY(selectedDayText, TarvelloPalette::makeDynamicColor(grey(0.12), grey(1)))

#undef CLOCK_PALETTE_ENTRY

const DynamicColor& cardFill() {
    return TarvelloPalette::cardFillColor();
}

const DynamicColor& sectionBackground() {
    return TarvelloPalette::sectionBackgroundColor();
}

const DynamicColor& primaryText() {
    return TarvelloPalette::labelColor();
}

const DynamicColor& secondaryText() {
    return TarvelloPalette::secondaryLabelColor();
}

const DynamicColor& tertiaryText() {
    return TarvelloPalette::tertiaryLabelColor();
}

const DynamicColor& today() {
    return TarvelloPalette::systemRedColor();
}

const DynamicColor& kindColor(ClockDetailSnapshot::PlanItem::Kind kind) {
    switch (kind) {
    case ClockDetailSnapshot::PlanItem::Kind::event:
        return eventAccent();
    case ClockDetailSnapshot::PlanItem::Kind::task:
        return reminderAccent();
    case ClockDetailSnapshot::PlanItem::Kind::info:
        break;
    }
    return accent();
}

} // namespace tarvello::ClockDetailPalette
