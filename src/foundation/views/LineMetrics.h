#pragma once

#include "platform/ui/Fonts.h"

namespace tarvello {

// The vertical measures of a font's line, in points.
struct LineMetrics {
    double ascent = 0;
    double descent = 0;

    double height() const { return ascent + descent; }
};

LineMetrics lineMetrics(const platform::FontSpec& font);

} // namespace tarvello
